#include "core/program_path.hpp"

#include <unistd.h>

#include <climits>

namespace tindra {

namespace {

std::vector<std::string>& recorded() {
    static std::vector<std::string> command;
    return command;
}

// The running executable as the system names it now: exact while the file is in place.
std::string executable_path() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    return std::string(exe, static_cast<std::size_t>(n));
}

}  // namespace

void record_start_command(int argc, char** argv) {
    std::vector<std::string> command;
    std::string exe = executable_path();
    // Without the system's link, the name the program was started by is the best there is.
    if (exe.empty() && argc > 0 && argv[0]) exe = argv[0];
    if (exe.empty()) return;
    command.push_back(std::move(exe));
    for (int i = 1; i < argc; ++i)
        if (argv[i]) command.emplace_back(argv[i]);
    recorded() = std::move(command);
}

std::vector<std::string> restart_command_line() { return recorded(); }

}  // namespace tindra
