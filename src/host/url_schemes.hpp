#pragma once
// The two URL schemes of the web view: the interface itself, served from the asset table, and
// local image files for the preview.

#include <webkit2/webkit2.h>

#include "core/asset_table.hpp"
#include "core/executor.hpp"

namespace tindra {

void register_url_schemes(WebKitWebContext* context, const AssetTable& assets, Executor& executor);

// Turns the local-file scheme's path ("/%2Fhome%2Fme%2Fa.png") into the absolute file path it
// names; empty when it names none.
std::string local_file_path_from_request(const char* request_path);

}  // namespace tindra
