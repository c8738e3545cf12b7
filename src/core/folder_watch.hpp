#pragma once
// Debounced watches over folders (or single files) for the page: entries directly inside a
// watched folder, never deeper. Changes are gathered per watch and reported as one "fs-watch"
// event, {"id": id, "paths": [...]}, one delay after the first change that is not reported yet.

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command_registry.hpp"
#include "events.hpp"
#include "result.hpp"

namespace tindra {

using WatchId = std::int64_t;

class FolderWatchService {
public:
    static constexpr std::chrono::milliseconds default_delay{2000};
    static constexpr const char* event_name = "fs-watch";

    // Monitors and timers attach to the calling thread's default main context at watch().
    explicit FolderWatchService(EventSink& sink);
    ~FolderWatchService();

    FolderWatchService(const FolderWatchService&) = delete;
    FolderWatchService& operator=(const FolderWatchService&) = delete;

    // Absolute paths of folders or files. Fails with the system's message when one of them cannot
    // be watched; then nothing is watched.
    Result<WatchId> watch(const std::vector<std::string>& paths,
                          std::chrono::milliseconds delay = default_delay);
    // Stops the watch at once: no event of it is emitted after this returns. False when unknown.
    bool unwatch(WatchId id);

private:
    struct Watch;

    static void changed(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event,
                        gpointer data);
    static gboolean due(gpointer data);

    EventSink& sink_;
    std::map<WatchId, std::unique_ptr<Watch>> watches_;
    WatchId next_id_ = 1;
};

// "fs.watch" {paths, delayMs?, recursive?} answers the watch id; "fs.unwatch" {id} answers null.
void register_watch_commands(CommandRegistry& registry, FolderWatchService& service);

}  // namespace tindra
