#pragma once
// The window, the application's identity, the process, and page events.

#include "core/command_registry.hpp"
#include "core/events.hpp"
#include "host/shell.hpp"

namespace tindra {

void register_process_commands(CommandRegistry& registry, Shell& shell);
void register_window_commands(CommandRegistry& registry, Shell& shell, EventSink& events);

// Ends the main loop; the process exits with the status once everything has shut down.
void quit_application(Shell& shell, int status);

}  // namespace tindra
