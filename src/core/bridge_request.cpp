#include "core/bridge_request.hpp"

namespace tindra {

bool json_depth_within(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > max_depth) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

Result<BridgeRequest> parse_bridge_request(std::string_view text) {
    if (!json_depth_within(text, kMaxRequestDepth)) return fail("The request is nested too deeply.");
    Json request = Json::parse(text, nullptr, false);
    if (!request.is_object()) return fail("The request names no command.");
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) return fail("The request names no command.");
    BridgeRequest parsed{cmd->get<std::string>(), Json::object()};
    if (auto args = request.find("args"); args != request.end()) parsed.args = std::move(*args);
    return parsed;
}

}  // namespace tindra
