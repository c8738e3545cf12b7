#pragma once
// Persistent key-value stores: one JSON object per file in the per-user data folder. The page opens
// a store by its path relative to that folder and then works on it by resource id. Values live in
// memory on the main thread; the disk is touched only by one serial worker per service, so writes
// land in the order they were started and the last one holds the latest state.

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "command_registry.hpp"
#include "executor.hpp"
#include "json.hpp"
#include "result.hpp"

namespace tindra {

using StoreId = std::int64_t;

class KeyValueStoreService {
public:
    template <class T>
    using Done = std::function<void(Result<T>)>;

    static constexpr std::chrono::milliseconds default_autosave_delay{100};

    // data_dir is created on the first write. The timers of automatic saving run on the default
    // main context; every method must be called on the thread that runs it.
    KeyValueStoreService(std::filesystem::path data_dir, Executor& executor,
                         std::chrono::milliseconds autosave_delay = default_autosave_delay);
    // Writes what automatic saving still owes and waits for the writer to finish.
    ~KeyValueStoreService();

    KeyValueStoreService(const KeyValueStoreService&) = delete;
    KeyValueStoreService& operator=(const KeyValueStoreService&) = delete;

    const std::filesystem::path& data_dir() const { return data_dir_; }

    // Opens the store file at path (relative to the data folder, without ".."). A missing file
    // opens as defaults (or empty); a file that is not a JSON object fails and opens nothing.
    // Loading an open path answers the same id and changes nothing.
    void load(const std::string& path, bool auto_save, std::optional<Json> defaults,
              Done<StoreId> done);

    Result<Json> get(StoreId id, const std::string& key) const;  // null when absent
    Result<void> set(StoreId id, const std::string& key, Json value);
    Result<bool> has(StoreId id, const std::string& key) const;
    Result<bool> remove(StoreId id, const std::string& key);  // whether the key existed
    Result<void> clear(StoreId id);
    Result<void> reset(StoreId id);  // back to the defaults given at load
    Result<Json> keys(StoreId id) const;
    Result<Json> values(StoreId id) const;
    Result<Json> entries(StoreId id) const;  // [[key, value], ...]
    Result<std::size_t> length(StoreId id) const;

    // Replaces the values with the file's content, read after every write started before.
    void reload(StoreId id, Done<void> done);
    // Writes the current values; done runs on the main thread once the file is on disk.
    void save(StoreId id, Done<void> done);

private:
    struct Store;
    struct Writer;

    Result<Store*> find(StoreId id) const;
    void touched(Store& store);
    void cancel_autosave(Store& store);
    void write(Store& store, Done<void> done);
    static gboolean autosave_fired(gpointer data);

    std::filesystem::path data_dir_;
    Executor& executor_;
    std::chrono::milliseconds autosave_delay_;
    std::shared_ptr<Writer> writer_;
    // Callbacks that come back from the worker check this before touching the service.
    std::shared_ptr<bool> alive_;
    std::map<StoreId, std::unique_ptr<Store>> stores_;
    std::map<std::string, StoreId> by_path_;
    StoreId next_id_ = 1;
};

// "store.load", "store.get", "store.set", "store.has", "store.delete", "store.clear",
// "store.reset", "store.keys", "store.values", "store.entries", "store.length", "store.reload"
// and "store.save".
void register_store_commands(CommandRegistry& registry, KeyValueStoreService& service);

}  // namespace tindra
