#include "core/app_identity.hpp"

#include <glib.h>

namespace tindra {

std::string user_data_dir() {
    gchar* path = g_build_filename(g_get_user_data_dir(), kIdentifier, nullptr);
    std::string result(path);
    g_free(path);
    return result;
}

}  // namespace tindra
