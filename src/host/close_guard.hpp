#pragma once
// Closing the window without losing unsaved work. The page keeps the host told whether any
// document has unsaved changes; with unsaved changes, a close asks natively instead of relying on
// the page's leave-page question, which WebKit skips for a page that is busy for more than a
// moment.

#include "core/command_registry.hpp"
#include "host/shell.hpp"

namespace tindra {

// Handles the window's close requests (the title bar's button, the window manager).
void attach_close_guard(Shell& shell);

// "window.set_unsaved_changes" {unsaved}: whether any open document has unsaved changes.
void register_close_guard_commands(CommandRegistry& registry, Shell& shell);

}  // namespace tindra
