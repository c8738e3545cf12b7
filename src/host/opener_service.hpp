#pragma once
// Hands paths and addresses to the system: the default browser, mail program or application, and
// the file manager.

#include "core/command_registry.hpp"
#include "host/shell.hpp"

namespace tindra {

// The address schemes the opener hands on; anything else could start arbitrary handlers.
bool openable_address(const std::string& url);

void register_opener_commands(CommandRegistry& registry, Shell& shell);

}  // namespace tindra
