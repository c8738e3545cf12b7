#pragma once
// Path operations the page asks for by name (join, base name, folder, extension, normalise,
// resolve). Pure string work on "/"-separated paths; resolve also uses the current folder.

#include <string>
#include <vector>

#include "core/command_registry.hpp"

namespace tindra {

std::string path_normalize(const std::string& path);
std::string path_join(const std::vector<std::string>& parts);
std::string path_resolve(const std::vector<std::string>& parts);
std::string path_basename(const std::string& path, const std::string& strip_extension = "");
std::string path_dirname(const std::string& path);
std::string path_extname(const std::string& path);

void register_path_commands(CommandRegistry& registry);

}  // namespace tindra
