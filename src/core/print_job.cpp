#include "core/print_job.hpp"

namespace tindra {

std::vector<ArgSpec> print_command_args() {
    return {{"html", ArgType::String}, {"title", ArgType::String}, {"subtitle", ArgType::String}};
}

std::string print_file_basename(std::string_view title) {
    std::string name(title);
    // A leading dot marks a hidden name, not an extension.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    for (char& c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    if (name.find_first_not_of(" ._") == std::string::npos) return "document";
    return name;
}

}  // namespace tindra
