#pragma once
// Files the system hands to the program (its command line, the file manager, a second start).
// They wait here until the page takes them: the page may not be listening yet when they arrive,
// so the event only says that there are files, and the page drains them with one command.

#include <string>
#include <vector>

#include "command_registry.hpp"
#include "events.hpp"

namespace tindra {

// The event that tells the page files are waiting.
inline constexpr const char* kOpenFilesEvent = "open-files";

class OpenedFiles {
public:
    explicit OpenedFiles(EventSink& events) : events_(events) {}

    // Queues absolute paths in the order given and tells the page; nothing happens for none.
    void hand_over(const std::vector<std::string>& paths);
    // Everything queued so far, oldest first; the queue is empty afterwards.
    std::vector<std::string> take();

private:
    EventSink& events_;
    std::vector<std::string> pending_;
};

// Registers "app.opened_files", which answers with the waiting paths and forgets them.
void register_opened_files_commands(CommandRegistry& registry, OpenedFiles& files);

}  // namespace tindra
