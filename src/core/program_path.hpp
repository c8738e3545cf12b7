#pragma once
// How to start this program again (after an update has replaced it): the executable's path and
// the arguments, taken at start-up. Once the executable has been replaced or removed, the
// system's own link to it names a file that no longer exists ("… (deleted)").

#include <string>
#include <vector>

namespace tindra {

// Takes note of the running executable's path and of the arguments. Call once, first thing at
// start-up, before anything can replace the executable.
void record_start_command(int argc, char** argv);

// The command line that starts the program again: the executable's path as recorded at start-up,
// then the arguments. Empty when nothing was recorded.
std::vector<std::string> restart_command_line();

}  // namespace tindra
