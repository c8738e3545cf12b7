#pragma once
// Host-to-page events (file-system changes, drag and drop, download progress). The host's
// implementation evaluates the page's dispatcher; tests record what was emitted.

#include <string>

#include "json.hpp"

namespace tindra {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Must be called on the main thread.
    virtual void emit(const std::string& event, const Json& payload) = 0;
};

}  // namespace tindra
