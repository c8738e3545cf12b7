#pragma once
// The page's request as it arrives over the bridge: JSON text naming a command and its
// arguments. The text is the page's, so nothing about its size or shape is trusted: nesting is
// bounded before anything parses, copies or walks it (each of those recurses once per level).

#include <cstddef>
#include <string>
#include <string_view>

#include "json.hpp"
#include "result.hpp"

namespace tindra {

// Far deeper than any request the interface sends (the settings record is a few levels deep).
inline constexpr std::size_t kMaxRequestDepth = 64;

struct BridgeRequest {
    std::string command;
    Json args;
};

// True when no array or object in the JSON text nests deeper than max_depth levels. Brackets
// inside strings do not count. Ill-formed text may pass; the parser refuses it afterwards.
bool json_depth_within(std::string_view text, std::size_t max_depth);

// The request in text: {"cmd": "<name>", "args": {...}}; args is an empty object when missing.
// Fails with the text the page receives for anything else.
Result<BridgeRequest> parse_bridge_request(std::string_view text);

}  // namespace tindra
