#pragma once
// Files dragged onto the window become "drag-drop" events of the page (enter with the paths, over,
// leave, drop with the paths) instead of being opened by the web view.

#include "core/events.hpp"
#include "host/shell.hpp"

namespace tindra {

void attach_drop_target(Shell& shell, EventSink& events);

}  // namespace tindra
