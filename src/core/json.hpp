#pragma once
// One JSON type for the bridge, the tree answers and the store files. ordered_json keeps keys in
// insertion order, which the tree nodes and the settings file rely on.

#include <nlohmann/json.hpp>

namespace tindra {
using Json = nlohmann::ordered_json;
}
