// Feeds arbitrary bytes to the host's request path as the page's message text: parsing, the
// permission list and the argument checks of every command, then the command handlers of the
// display-free core. Every path argument is moved under a temporary folder first, so that the
// handlers really read, write and watch files without reaching anything outside it.

#include <glib.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/bridge_request.hpp"
#include "core/command_registry.hpp"
#include "core/document_batch.hpp"
#include "core/file_service.hpp"
#include "core/folder_watch.hpp"
#include "core/key_value_store.hpp"
#include "core/path_ops.hpp"
#include "core/permission_list.hpp"
#include "core/workspace_commands.hpp"

namespace {

using namespace tindra;

class NoEvents final : public EventSink {
public:
    void emit(const std::string&, const Json&) override {}
};

struct Host {
    std::string root;
    InlineExecutor executor;
    NoEvents events;
    CommandRegistry registry{permitted_operations(), executor};
    FileService files;
    FolderWatchService watches{events};
    KeyValueStoreService stores;

    explicit Host(std::string folder)
        : root(std::move(folder)), stores(std::filesystem::path(root) / "data", executor) {
        files.register_commands(registry);
        register_document_batch(registry);
        register_watch_commands(registry, watches);
        register_store_commands(registry, stores);
        register_workspace_commands(registry);
        register_path_commands(registry);
    }
};

Host& host() {
    static Host* const instance = [] {
        char pattern[] = "/tmp/tindra-fuzz-XXXXXX";
        const char* folder = ::mkdtemp(pattern);
        if (!folder) ::abort();
        std::filesystem::create_directories(std::string(folder) + "/files");
        return new Host(folder);
    }();
    return *instance;
}

// The same name under the temporary folder, with every ".." left out so it cannot climb out.
// A NUL stays where it is: refusing it is part of what is tested.
std::string confined(const std::string& path) {
    std::string inside = host().root + "/files";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (!part.empty() && part != "..") {
            inside += '/';
            inside += part;
        }
        start = end + 1;
    }
    return inside;
}

void confine_paths(Json& args) {
    if (!args.is_object()) return;
    for (auto& [name, value] : args.items()) {
        if (name != "path" && name != "paths" && name != "defaultPath") continue;
        if (value.is_string()) value = confined(value.get<std::string>());
        if (value.is_array())
            for (auto& item : value)
                if (item.is_string()) item = confined(item.get<std::string>());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host& h = host();
    auto request = parse_bridge_request(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!request.ok()) return 0;
    confine_paths(request.value().args);
    // The search filter hands its expression to JavaScriptCore, which is built without these
    // sanitisers and without type information: inside this binary its own shared pointers trip
    // the vptr check. Its expression engine is WebKit's to fuzz; the filter has its GoogleTests.
    if (request.value().args.is_object()) request.value().args.erase("pattern");
    h.registry.dispatch(request.value().command, request.value().args, [](Result<Json>) {});
    // Lets the store's and the watch's timers run as the host's main loop would.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return 0;
}
