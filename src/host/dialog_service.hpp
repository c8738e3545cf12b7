#pragma once
// Native open, save and message dialogs, modal to the window.

#include "core/command_registry.hpp"
#include "host/shell.hpp"

namespace tindra {

void register_dialog_commands(CommandRegistry& registry, Shell& shell);

}  // namespace tindra
