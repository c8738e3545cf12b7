/*
 * Implements path operations as string work and registers each as a command. Joining and resolving
 * build one string and leave the cleaning up to path_normalize, while base name, folder and
 * extension only cut the text they are given. No function looks at the file system, so links are
 * not followed and ".." simply drops the part before it.
 */
#include "core/path_ops.hpp"

#include <unistd.h>

#include <climits>

namespace tindra {

std::string path_normalize(const std::string& path) {
    if (path.empty()) return ".";
    const bool rooted = path.front() == '/';
    std::vector<std::string> kept;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." removes the last real part. With none left it is kept in a relative path and
            // dropped at the root: "a/../../b" gives "../b", but "/a/../../b" gives "/b".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!rooted)
                kept.push_back(part);
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
        start = end + 1;
    }
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
    if (out.empty()) return ".";
    return out;
}

// A later part with a leading slash does not start over, unlike in path_resolve: "a" and "/b" give
// "a/b". With no non-empty part the result is ".".
std::string path_join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return path_normalize(joined);
}

std::string path_resolve(const std::vector<std::string>& parts) {
    std::string resolved;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        // An absolute part discards everything before it: "/a", "b", "/c", "d" resolve to "/c/d".
        resolved = part.front() == '/' ? part : (resolved.empty() ? part : resolved + "/" + part);
    }
    if (resolved.empty() || resolved.front() != '/') {
        char cwd[PATH_MAX];
        // If the current folder cannot be read, the root stands in, so the result is still
        // absolute.
        std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        resolved = resolved.empty() ? base : base + "/" + resolved;
    }
    return path_normalize(resolved);
}

namespace {
// Stops at one character, so that "/" and "///" both stay "/".
std::string trim_trailing_slashes(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return path.substr(0, end);
}
}  // namespace

std::string path_basename(const std::string& path, const std::string& strip_extension) {
    std::string trimmed = trim_trailing_slashes(path);
    if (trimmed == "/") return "";
    size_t slash = trimmed.find_last_of('/');
    std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    // The name must be longer than the extension, so ".gz" stripped of ".gz" stays whole rather
    // than becoming empty.
    if (!strip_extension.empty() && base.size() > strip_extension.size() &&
        base.ends_with(strip_extension))
        base.resize(base.size() - strip_extension.size());
    return base;
}

std::string path_dirname(const std::string& path) {
    std::string trimmed = trim_trailing_slashes(path);
    size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    // Trims again because repeated slashes may precede the last part: "a//b" is cut to "a/" and
    // then "a".
    return trim_trailing_slashes(trimmed.substr(0, slash));
}

std::string path_extname(const std::string& path) {
    std::string base = path_basename(path);
    size_t dot = base.find_last_of('.');
    // A dot in first place marks a hidden name, so ".notes" has no extension, while "x.tar.gz" has
    // ".gz".
    if (dot == std::string::npos || dot == 0) return "";
    return base.substr(dot);
}

void register_path_commands(CommandRegistry& registry) {
    const ArgSpec path{"path", ArgType::String};
    const ArgSpec parts{"paths", ArgType::StringList};
    // Wraps the functions that take just a path; path_basename has a second parameter and needs
    // its own handler.
    auto one = [](std::string (*fn)(const std::string&)) {
        return CommandRegistry::at_once(
            [fn](const Json& args) -> Result<Json> { return Json(fn(args["path"].get<std::string>())); });
    };
    registry.add({"path.join", {parts}, CommandRegistry::at_once([](const Json& args) -> Result<Json> {
                      return Json(path_join(args["paths"].get<std::vector<std::string>>()));
                  })});
    registry.add({"path.resolve", {parts},
                  CommandRegistry::at_once([](const Json& args) -> Result<Json> {
                      return Json(path_resolve(args["paths"].get<std::vector<std::string>>()));
                  })});
    registry.add({"path.basename",
                  {path, {"ext", ArgType::String, false}},
                  CommandRegistry::at_once([](const Json& args) -> Result<Json> {
                      // Without "ext" the empty default strips nothing.
                      return Json(path_basename(args["path"].get<std::string>(),
                                                args.value("ext", std::string())));
                  })});
    registry.add({"path.dirname", {path}, one(&path_dirname)});
    registry.add({"path.extname", {path}, one(&path_extname)});
    registry.add({"path.normalize", {path}, one(&path_normalize)});
}

}  // namespace tindra
