/*
 * Holds paths until a command drains them. They are queued before the event is emitted, so a
 * listener that takes them at once finds them.
 */
#include "core/opened_files.hpp"

#include <utility>

namespace tindra {

void OpenedFiles::hand_over(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    pending_.insert(pending_.end(), paths.begin(), paths.end());
    events_.emit(kOpenFilesEvent, Json::object());
}

std::vector<std::string> OpenedFiles::take() { return std::exchange(pending_, {}); }

void register_opened_files_commands(CommandRegistry& registry, OpenedFiles& files) {
    // The handler keeps a reference, so files must outlive it.
    registry.add({"app.opened_files", {}, CommandRegistry::at_once([&files](const Json&) -> Result<Json> {
                      return Json(files.take());
                  })});
}

}  // namespace tindra
