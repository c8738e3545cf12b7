#pragma once
// One JSON type for the bridge, the tree answers and the store files. ordered_json keeps keys in
// insertion order, which the tree nodes and the settings file rely on.

#include <nlohmann/json.hpp>
#include <string>

namespace tindra {

using Json = nlohmann::ordered_json;

// Compact JSON text. Strings that are not valid UTF-8 (file names can be anything) get U+FFFD
// instead of an exception.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tindra
