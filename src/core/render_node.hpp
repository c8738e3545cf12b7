#pragma once
// Whether this machine can draw the page with a graphics processor. Without one, the engine's
// compositing runs on a software GL driver, which costs hundreds of megabytes for a long page
// and draws no faster than the engine's own non-composited painting.

#include <string>

namespace tindra {

// True when `dri_folder` holds a render node ("renderD…") this process may open for reading and
// writing.
bool has_gpu_render_node(const std::string& dri_folder = "/dev/dri");

}  // namespace tindra
