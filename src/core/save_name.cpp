#include "core/save_name.hpp"

#include <string_view>

namespace tindra {

namespace {

bool has_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0;
}

// The first extension of the only filter, when it is one a file name can end in.
std::string only_filter_extension(const Json& filters) {
    if (!filters.is_array() || filters.size() != 1) return {};
    const Json& filter = filters.front();
    if (!filter.is_object()) return {};
    const auto extensions = filter.find("extensions");
    if (extensions == filter.end() || !extensions->is_array() || extensions->empty()) return {};
    const Json& first = extensions->front();
    if (!first.is_string()) return {};
    std::string extension = first.get<std::string>();
    while (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    // A wildcard filter names no extension to give a file.
    if (extension.find_first_of("*?[/") != std::string::npos) return {};
    return extension;
}

}  // namespace

std::string with_filter_extension(const std::string& path, const Json& filters) {
    if (path.empty() || path.back() == '/' || has_extension(path)) return path;
    const std::string extension = only_filter_extension(filters);
    if (extension.empty()) return path;
    return path + "." + extension;
}

}  // namespace tindra
