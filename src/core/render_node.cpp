/*
 * Looks for an entry whose name starts with "renderD" and that this process may read and write; a
 * folder that cannot be opened counts as none.
 */
#include "core/render_node.hpp"

#include <dirent.h>
#include <unistd.h>

#include <string_view>

namespace tindra {

bool has_gpu_render_node(const std::string& dri_folder) {
    DIR* folder = opendir(dri_folder.c_str());
    if (!folder) return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        if (!std::string_view(entry->d_name).starts_with("renderD")) continue;
        const std::string path = dri_folder + "/" + entry->d_name;
        if (access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
            // Leaves only the loop, so the folder still gets closed.
            break;
        }
    }
    closedir(folder);
    return found;
}

}  // namespace tindra
