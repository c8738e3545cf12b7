#include "core/folder_watch.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace tindra {

struct FolderWatchService::Watch {
    FolderWatchService* service;
    WatchId id;
    std::chrono::milliseconds delay;
    GMainContext* context;
    std::vector<GFileMonitor*> monitors;
    std::vector<std::string> pending;  // in the order first seen
    std::unordered_set<std::string> seen;
    GSource* timer = nullptr;

    ~Watch() {
        for (GFileMonitor* monitor : monitors) {
            // Disconnected first: a queued notification must not reach a freed watch.
            g_signal_handlers_disconnect_by_data(monitor, this);
            g_file_monitor_cancel(monitor);
            g_object_unref(monitor);
        }
        stop_timer();
        g_main_context_unref(context);
    }

    void stop_timer() {
        if (timer == nullptr) return;
        g_source_destroy(timer);
        g_source_unref(timer);
        timer = nullptr;
    }

    void note(GFile* file) {
        if (file == nullptr) return;
        gchar* path = g_file_get_path(file);
        if (path == nullptr) return;
        std::string text(path);
        g_free(path);
        if (seen.insert(text).second) pending.push_back(std::move(text));
    }

    // The report goes out one delay after the first change it holds. Later changes join it but
    // never push it back: a file that changes all the time would otherwise hold back every other
    // change for as long as it keeps changing.
    void start_timer_once() {
        if (timer != nullptr) return;
        auto ms = std::min<std::int64_t>(delay.count(), G_MAXUINT);
        timer = g_timeout_source_new(static_cast<guint>(ms));
        g_source_set_callback(timer, FolderWatchService::due, this, nullptr);
        g_source_attach(timer, context);
    }
};

FolderWatchService::FolderWatchService(EventSink& sink) : sink_(sink) {}

FolderWatchService::~FolderWatchService() = default;

Result<WatchId> FolderWatchService::watch(const std::vector<std::string>& paths,
                                          std::chrono::milliseconds delay) {
    if (paths.empty()) return fail("No path to watch.");
    if (delay.count() < 0) return fail("The watch delay must not be negative.");
    auto watch = std::make_unique<Watch>();
    watch->service = this;
    watch->delay = delay;
    watch->context = g_main_context_ref_thread_default();

    for (const std::string& path : paths) {
        // A relative path would mean whatever the process's working folder happens to be.
        if (!g_path_is_absolute(path.c_str()))
            return fail("The path " + path + " is not absolute.");
        GFile* file = g_file_new_for_path(path.c_str());
        GError* error = nullptr;
        GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                            G_FILE_QUERY_INFO_NONE, nullptr, &error);
        GFileMonitor* monitor = nullptr;
        if (info != nullptr) {
            bool folder = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
            g_object_unref(info);
            monitor =
                folder ? g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error)
                       : g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
        }
        g_object_unref(file);
        if (monitor == nullptr) {
            std::string message = error != nullptr ? error->message : "Cannot watch " + path + ".";
            g_clear_error(&error);
            return fail(message);  // the monitors made so far go with the watch
        }
        g_signal_connect(monitor, "changed", G_CALLBACK(FolderWatchService::changed), watch.get());
        watch->monitors.push_back(monitor);
    }

    WatchId id = next_id_++;
    watch->id = id;
    watches_.emplace(id, std::move(watch));
    return id;
}

bool FolderWatchService::unwatch(WatchId id) { return watches_.erase(id) > 0; }

void FolderWatchService::changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                 gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    switch (event) {
        case G_FILE_MONITOR_EVENT_CHANGED:
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
            // For moves in and out, other is the far side, outside this folder: not ours to report.
            watch->note(file);
            break;
        case G_FILE_MONITOR_EVENT_RENAMED:
        case G_FILE_MONITOR_EVENT_MOVED:
            // An atomic save renames a temporary file over the document: the new name matters most.
            watch->note(file);
            watch->note(other);
            break;
        default:
            return;  // mount events say nothing about entries
    }
    if (!watch->pending.empty()) watch->start_timer_once();
}

gboolean FolderWatchService::due(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    g_source_unref(watch->timer);
    watch->timer = nullptr;
    Json paths = Json::array();
    for (std::string& path : watch->pending) paths.push_back(std::move(path));
    watch->pending.clear();
    watch->seen.clear();
    // The receiver may unwatch from inside emit; nothing of the watch is touched afterwards.
    EventSink& sink = watch->service->sink_;
    Json payload = {{"id", watch->id}, {"paths", std::move(paths)}};
    sink.emit(event_name, payload);
    return G_SOURCE_REMOVE;
}

void register_watch_commands(CommandRegistry& registry, FolderWatchService& service) {
    FolderWatchService* watches = &service;
    registry.add({"fs.watch",
                  {{"paths", ArgType::StringOrList},
                   {"delayMs", ArgType::Integer, false},
                   {"recursive", ArgType::Boolean, false}},
                  CommandRegistry::at_once([watches](const Json& args) -> Result<Json> {
                      if (auto it = args.find("recursive");
                          it != args.end() && it->is_boolean() && it->get<bool>())
                          return fail("Recursive watching is not supported.");
                      std::vector<std::string> paths;
                      const Json& given = args.at("paths");
                      if (given.is_string()) {
                          paths.push_back(given.get<std::string>());
                      } else {
                          for (const Json& path : given) paths.push_back(path.get<std::string>());
                      }
                      auto delay = FolderWatchService::default_delay;
                      if (auto it = args.find("delayMs");
                          it != args.end() && it->is_number_integer())
                          delay = std::chrono::milliseconds(it->get<std::int64_t>());
                      auto id = watches->watch(paths, delay);
                      if (!id) return fail(id.error());
                      return Json(id.value());
                  })});
    registry.add({"fs.unwatch",
                  {{"id", ArgType::Integer}},
                  CommandRegistry::at_once([watches](const Json& args) -> Result<Json> {
                      // Stopping a watch that is already gone is harmless: the page may stop twice.
                      watches->unwatch(args.at("id").get<WatchId>());
                      return Json();
                  })});
}

}  // namespace tindra
