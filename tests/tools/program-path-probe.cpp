// Stands in for the application when a test replaces the executable under a running program:
//
//   program-path-probe [arguments...]
//
// It records its start command as the application does at start-up, prints "ready", waits for
// one line on stdin (the test replaces or removes this executable meanwhile) and then prints the
// command line it would restart with, one argument per line, followed by "end".

#include <cstdio>
#include <iostream>
#include <string>

#include "core/program_path.hpp"

int main(int argc, char** argv) {
    tindra::record_start_command(argc, argv);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    for (const std::string& arg : tindra::restart_command_line()) std::printf("%s\n", arg.c_str());
    std::printf("end\n");
    std::fflush(stdout);
    return 0;
}
