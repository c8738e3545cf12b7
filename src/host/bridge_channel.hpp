#pragma once
// The page's one request/response channel to the host, and the host's events to the page.
// A request is {cmd, args}; the reply is the command's JSON result, or a rejected promise carrying
// the error text.

#include <webkit2/webkit2.h>

#include "core/command_registry.hpp"
#include "core/events.hpp"

namespace tindra {

// Routes every request of the page through the registry.
void attach_bridge(WebKitUserContentManager* manager, const CommandRegistry& registry);

// Delivers events by calling the bridge object's dispatcher in the page.
class PageEvents final : public EventSink {
public:
    void set_view(WebKitWebView* view) { view_ = view; }
    void emit(const std::string& event, const Json& payload) override;

private:
    WebKitWebView* view_ = nullptr;
};

}  // namespace tindra
