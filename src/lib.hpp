#pragma once

namespace tindra {
// Starts the host: registers the services and commands, opens the window and runs the main loop.
// Returns the process's exit status.
int run(int argc, char** argv);
}  // namespace tindra
