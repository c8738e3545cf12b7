#pragma once
// The one window and its web view.

#include "core/asset_table.hpp"
#include "core/command_registry.hpp"
#include "core/result.hpp"
#include "host/bridge_channel.hpp"
#include "host/shell.hpp"

namespace tindra {

// Creates the window, the web view with its schemes, bridge and injected scripts, and loads the
// entry document. On failure nothing is shown and the error names what failed.
Result<void> open_main_window(Shell& shell, const CommandRegistry& registry,
                              const AssetTable& assets, PageEvents& events);

}  // namespace tindra
