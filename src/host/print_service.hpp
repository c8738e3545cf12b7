#pragma once
// Printing a page the interface generated (an exported document with its running header and
// footer) through the system print dialog, without printing the interface itself.

#include "core/command_registry.hpp"
#include "host/shell.hpp"

namespace tindra {

// Registers print.html: the document is loaded into a hidden view of its own, which runs no
// script and loads nothing from outside the document, printed through the print dialog and then
// destroyed. Answers true once printed, false when the person cancelled the dialog.
void register_print_commands(CommandRegistry& registry, Shell& shell);

}  // namespace tindra
