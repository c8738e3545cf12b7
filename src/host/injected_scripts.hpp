#pragma once

namespace tindra {

// Installed at document start in the page's own world, before any of its scripts run: the bridge
// object, the link-click handler and the native alert. User scripts are not subject to the page's
// content security policy, so nothing inline is needed in the page itself.
extern const char* const kBridgeScript;

}  // namespace tindra
