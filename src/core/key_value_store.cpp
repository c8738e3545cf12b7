/*
 * Keeps JSON objects in memory, one per file under the data folder, and moves them to and from
 * disk in the background. Reads and changes of keys work on memory at once; loading, reloading and
 * writing go through one Writer queue, so disk jobs run in the order they were asked for, and
 * their answers come back through the executor's main side. The stores have no lock: they must be
 * used on the thread that runs the main work, and the jobs on the worker get copies of what they
 * need. A change to a store with automatic saving starts a timer, which ends in the same write as
 * an explicit save.
 */
#include "core/key_value_store.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace tindra {

namespace fs = std::filesystem;

// Lives on the heap behind a unique_ptr, so its address stays the same while stores_ grows; the
// autosave timer holds that address as a raw pointer.
struct KeyValueStoreService::Store {
    KeyValueStoreService* owner;
    StoreId id;
    fs::path file;
    Json data;
    Json defaults;
    bool auto_save;
    GSource* timer = nullptr;  // a pending automatic save
};

// One queue drained by at most one background task at a time: jobs run strictly in the order they
// were posted, without a thread of our own.
struct KeyValueStoreService::Writer : std::enable_shared_from_this<Writer> {
    explicit Writer(Executor& executor) : executor(executor) {}

    void post(std::function<void()> job) {
        bool start = false;
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
            // Only the post that finds the queue at rest starts a drain; later ones rely on the
            // drain already under way to pick up their job.
            if (!draining) draining = start = true;
        }
        // The task shares ownership of the Writer: wait_idle can return while drain is still
        // letting go of the mutex, and the service may drop its own reference right then.
        if (start) executor.background([self = shared_from_this()] { self->drain(); });
    }

    void drain() {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty()) {
                    // Cleared under the same lock that found the queue empty. Otherwise a post in
                    // between would see draining still set, start nothing, and leave its job lying
                    // in the queue.
                    draining = false;
                    idle.notify_all();
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs without the lock, so the main thread can post more work during a slow disk
            // write.
            job();
        }
    }

    // Blocks the caller until the last job has returned, not merely until the queue is empty. It
    // must not be called from a job, which would wait for itself.
    void wait_idle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return !draining && jobs.empty(); });
    }

    Executor& executor;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool draining = false;
};

namespace {

const char* const stopped_text = "The store service has stopped.";

std::string unknown_store_text(StoreId id) {
    return "Unknown store resource " + std::to_string(id) + ".";
}

// The page names a store file, but must not choose where outside the data folder we write.
Result<fs::path> relative_store_path(const std::string& path) {
    if (path.empty()) return fail("The store path is empty.");
    // The system calls take C strings, which end at the first NUL, so the file opened would not be
    // the one named here.
    if (path.find('\0') != std::string::npos)
        return fail("The store path " + path + " is invalid.");
    fs::path given(path);
    if (given.has_root_path())
        return fail("The store path " + path + " must be relative to the data folder.");
    // Looks at the path as given, before it is normalised, so "a/../b.json" is refused even though
    // it would stay inside the folder.
    for (const fs::path& part : given)
        if (part == "..")
            return fail("The store path " + path + " must not leave the data folder.");
    // Different spellings must give one key in by_path_: "a/./b.json" and "a//b.json" both become
    // "a/b.json". A path such as "a/" names a folder and is refused below.
    fs::path normal = given.lexically_normal();
    if (normal.empty() || normal == "." || !normal.has_filename())
        return fail("The store path " + path + " names no file.");
    return normal;
}

// Empty when the file does not exist yet.
Result<std::optional<Json>> read_store_file(const fs::path& file) {
    gchar* contents = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(file.c_str(), &contents, &size, &error)) {
        bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
        std::string message = error->message;
        g_error_free(error);
        // A missing file is a success without a value, which lets load and reload fall back to the
        // defaults; other read errors are failures.
        if (missing) return std::optional<Json>();
        return fail("Could not read the store file: " + message);
    }
    std::string text(contents, size);
    g_free(contents);
    // With exceptions turned off, a syntax error yields a discarded value, so nothing is thrown on
    // the worker thread.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return fail("The store file " + file.string() + " is not valid JSON.");
    if (!parsed.is_object())
        return fail("The store file " + file.string() + " does not hold a JSON object.");
    return std::optional<Json>(std::move(parsed));
}

Failure write_failure(const fs::path& file, int error) {
    return fail("Could not write the store file " + file.string() + ": " + g_strerror(error));
}

// A reader (or a crash) sees either the old file or the new one, never a part of either.
Result<void> write_atomically(const fs::path& file, const std::string& text) {
    fs::path dir = file.parent_path();
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
        int error = errno;
        return fail("Could not create the folder " + dir.string() + ": " + g_strerror(error));
    }
    // The temporary file sits in the target's own folder because a rename is atomic only within
    // one file system. For "settings.json" the pattern is ".settings.json.XXXXXX".
    std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    // Fills in the X characters of temp, which from here on holds the real name. The mode 0666 is
    // narrowed by the umask and applies to a file that did not exist before.
    int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return write_failure(file, errno);

    // Takes the error as a value because close and g_unlink may change errno before the message is
    // built.
    auto give_up = [&](int error) {
        close(fd);
        g_unlink(temp.c_str());
        return write_failure(file, error);
    };
    // Replacing the file must not loosen or tighten what its owner set on it.
    struct stat existing {};
    if (stat(file.c_str(), &existing) == 0) fchmod(fd, existing.st_mode & 07777);

    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write may take only a part: of 10000 bytes it may accept 4096, and the loop goes on with
        // the remaining 5904. An interrupted call is repeated from the same place.
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return give_up(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The contents must be on disk before the rename makes them visible, or a crash could leave
    // the new name on an incomplete file.
    if (fsync(fd) != 0) return give_up(errno);
    // give_up is not used from here on, since it would close the descriptor a second time.
    if (close(fd) != 0) {
        int error = errno;
        g_unlink(temp.c_str());
        return write_failure(file, error);
    }
    if (g_rename(temp.c_str(), file.c_str()) != 0) {
        int error = errno;
        g_unlink(temp.c_str());
        return write_failure(file, error);
    }
    // The rename itself lives in the folder; without this a crash could bring the old file back.
    int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a failure here does not fail the write.
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
    return {};
}

// Indented by two spaces and ended with a newline. Invalid UTF-8 in a string is replaced, so dump
// does not throw over it.
std::string serialise(const Json& data) {
    return data.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

KeyValueStoreService::KeyValueStoreService(fs::path data_dir, Executor& executor,
                                           std::chrono::milliseconds autosave_delay)
    : data_dir_(std::move(data_dir)),
      executor_(executor),
      autosave_delay_(autosave_delay),
      writer_(std::make_shared<Writer>(executor)),
      alive_(std::make_shared<bool>(true)) {}

// A pending timer marks a store with unsaved automatic changes; a store that opted out of
// automatic saving has none, so its unsaved changes are not written. Each write also removes the
// timer, which would otherwise fire on a destroyed Store.
KeyValueStoreService::~KeyValueStoreService() {
    // Changes waiting for their automatic save would otherwise be lost when the window closes.
    for (auto& [id, store] : stores_)
        if (store->timer != nullptr) write(*store, nullptr);
    // Waits for the writes just queued and for earlier jobs, which use this service's executor.
    // Answers they have posted to the main side may still run later; those find alive expired.
    writer_->wait_idle();
}

// The pointer stays owned by stores_; callers use it within the call and, for work that finishes
// later, look the id up again.
Result<KeyValueStoreService::Store*> KeyValueStoreService::find(StoreId id) const {
    auto it = stores_.find(id);
    if (it == stores_.end()) return fail(unknown_store_text(id));
    return it->second.get();
}

// Answers at once, before returning, when the path is refused or the store is already open; an
// open store keeps its own defaults and auto_save, and those passed here are ignored. Otherwise
// the file is read on the worker and the store is created on the main side.
void KeyValueStoreService::load(const std::string& path, bool auto_save,
                                std::optional<Json> defaults, Done<StoreId> done) {
    auto relative = relative_store_path(path);
    if (!relative) return done(fail(relative.error()));
    std::string key = relative.value().string();
    if (auto open = by_path_.find(key); open != by_path_.end()) return done(open->second);
    if (defaults && !defaults->is_object())
        return done(fail("The defaults of a store must be an object."));

    fs::path file = data_dir_ / relative.value();
    Json initial = defaults ? std::move(*defaults) : Json::object();
    Executor* executor = &executor_;
    // The flag dies with the service, so a callback that runs later can tell that this is gone
    // before it touches a member.
    std::weak_ptr<bool> alive = alive_;
    writer_->post([this, executor, alive, file, key, auto_save, initial = std::move(initial),
                   done = std::move(done)]() mutable {
        auto read = read_store_file(file);
        executor->main([this, alive, file, key, auto_save, initial = std::move(initial),
                        done = std::move(done), read = std::move(read)]() mutable {
            if (alive.expired()) return done(fail(stopped_text));
            // Another load of the same path may have finished while this one read the file.
            if (auto open = by_path_.find(key); open != by_path_.end()) return done(open->second);
            if (!read) return done(fail(read.error()));
            auto store = std::make_unique<Store>();
            store->owner = this;
            store->id = next_id_++;
            store->file = file;
            // The file replaces the defaults as a whole, without merging: defaults {"a":1,"b":2}
            // and a file holding {"a":5} give {"a":5}. The defaults are copied here because the
            // next line moves them away.
            store->data = read.value() ? std::move(*read.value()) : initial;
            store->defaults = std::move(initial);
            store->auto_save = auto_save;
            StoreId id = store->id;
            by_path_.emplace(key, id);
            stores_.emplace(id, std::move(store));
            done(id);
        });
    });
}

Result<Json> KeyValueStoreService::get(StoreId id, const std::string& key) const {
    auto store = find(id);
    if (!store) return fail(store.error());
    const Json& data = store.value()->data;
    auto it = data.find(key);
    // A missing key reads as null, just like a stored null; has tells the two apart.
    return it == data.end() ? Json() : *it;
}

Result<void> KeyValueStoreService::set(StoreId id, const std::string& key, Json value) {
    auto store = find(id);
    if (!store) return fail(store.error());
    // A new key goes to the end; an existing one keeps its place in the order.
    store.value()->data[key] = std::move(value);
    touched(*store.value());
    return {};
}

Result<bool> KeyValueStoreService::has(StoreId id, const std::string& key) const {
    auto store = find(id);
    if (!store) return fail(store.error());
    return store.value()->data.contains(key);
}

Result<bool> KeyValueStoreService::remove(StoreId id, const std::string& key) {
    auto store = find(id);
    if (!store) return fail(store.error());
    bool existed = store.value()->data.erase(key) > 0;
    // Removing a key that is not there changes nothing, so it causes no disk write.
    if (existed) touched(*store.value());
    return existed;
}

// Leaves an empty object even when the store has defaults; reset is the one that brings them back.
Result<void> KeyValueStoreService::clear(StoreId id) {
    auto store = find(id);
    if (!store) return fail(store.error());
    store.value()->data = Json::object();
    touched(*store.value());
    return {};
}

Result<void> KeyValueStoreService::reset(StoreId id) {
    auto store = find(id);
    if (!store) return fail(store.error());
    // Copied, so later changes to the data leave the defaults intact for the next reset.
    store.value()->data = store.value()->defaults;
    touched(*store.value());
    return {};
}

Result<Json> KeyValueStoreService::keys(StoreId id) const {
    auto store = find(id);
    if (!store) return fail(store.error());
    Json list = Json::array();
    for (const auto& item : store.value()->data.items()) list.push_back(item.key());
    return list;
}

Result<Json> KeyValueStoreService::values(StoreId id) const {
    auto store = find(id);
    if (!store) return fail(store.error());
    Json list = Json::array();
    for (const auto& item : store.value()->data.items()) list.push_back(item.value());
    return list;
}

// Gives pairs in stored order: {"a":1,"b":2} becomes [["a",1],["b",2]].
Result<Json> KeyValueStoreService::entries(StoreId id) const {
    auto store = find(id);
    if (!store) return fail(store.error());
    Json list = Json::array();
    for (const auto& item : store.value()->data.items())
        list.push_back(Json::array({item.key(), item.value()}));
    return list;
}

Result<std::size_t> KeyValueStoreService::length(StoreId id) const {
    auto store = find(id);
    if (!store) return fail(store.error());
    return store.value()->data.size();
}

// Replaces the data in memory with the file's, including changes made while the read was waiting.
// Since it shares the queue with the writes, a save asked for earlier is finished before the file
// is read.
void KeyValueStoreService::reload(StoreId id, Done<void> done) {
    auto store = find(id);
    if (!store) return done(fail(store.error()));
    Executor* executor = &executor_;
    std::weak_ptr<bool> alive = alive_;
    writer_->post([this, executor, alive, id, file = store.value()->file,
                   done = std::move(done)]() mutable {
        auto read = read_store_file(file);
        executor->main([this, alive, id, done = std::move(done), read = std::move(read)]() mutable {
            if (alive.expired()) return done(fail(stopped_text));
            // Looked up again by id, so no Store pointer has to outlive the trip to the worker. If
            // the read failed, the data in memory stays as it was.
            auto store = find(id);
            if (!store) return done(fail(store.error()));
            if (!read) return done(fail(read.error()));
            Store& target = *store.value();
            target.data = read.value() ? std::move(*read.value()) : target.defaults;
            done({});
        });
    });
}

void KeyValueStoreService::save(StoreId id, Done<void> done) {
    auto store = find(id);
    if (!store) return done(fail(store.error()));
    write(*store.value(), std::move(done));
}

// Used by save, the autosave timer and the destructor. An empty done means nobody waits for the
// outcome, so a failure goes to the log instead.
void KeyValueStoreService::write(Store& store, Done<void> done) {
    // The explicit write carries everything a pending automatic save would have written.
    cancel_autosave(store);
    Executor* executor = &executor_;
    // The text is made here, on the calling thread, before the job is queued. The worker never
    // reads the Store, and changes made after this call belong to the next write.
    writer_->post([executor, file = store.file, text = serialise(store.data),
                   done = std::move(done)]() mutable {
        Result<void> written = write_atomically(file, text);
        if (done) {
            executor->main([done = std::move(done), written]() mutable { done(written); });
        } else if (!written) {
            g_warning("%s", written.error().c_str());
        }
    });
}

// Call after each change to the data. With a delay of 100 ms, changes at 0, 40 and 90 ms share the
// timer started at 0 and reach the file in one write queued at about 100 ms.
void KeyValueStoreService::touched(Store& store) {
    // Not restarted by later changes: a stream of changes still reaches the disk every delay.
    if (!store.auto_save || store.timer != nullptr) return;
    store.timer = g_timeout_source_new(static_cast<guint>(autosave_delay_.count()));
    g_source_set_callback(store.timer, autosave_fired, &store, nullptr);
    g_source_attach(store.timer, g_main_context_default());
}

void KeyValueStoreService::cancel_autosave(Store& store) {
    if (store.timer == nullptr) return;
    // Destroying detaches the source from the main context so that it cannot fire; the unref then
    // gives up the reference held by store.timer.
    g_source_destroy(store.timer);
    g_source_unref(store.timer);
    store.timer = nullptr;
}

gboolean KeyValueStoreService::autosave_fired(gpointer data) {
    auto* store = static_cast<Store*>(data);
    g_source_unref(store->timer);
    // Must be null before write, whose cancel_autosave would otherwise release the same source
    // again. It also lets the next change start a new timer.
    store->timer = nullptr;
    store->owner->write(*store, nullptr);
    return G_SOURCE_REMOVE;
}

namespace {

template <class T>
Result<Json> as_json(Result<T> result) {
    if (!result) return fail(result.error());
    return Json(std::move(result).value());
}

// Operations without a value answer null. They need their own overload because the template moves
// a value out of the result.
Result<Json> as_json(Result<void> result) {
    if (!result) return fail(result.error());
    return Json();
}

}  // namespace

// The handlers keep a pointer to service, so it must outlive their use by the registry.
void register_store_commands(CommandRegistry& registry, KeyValueStoreService& service) {
    KeyValueStoreService* kv = &service;
    const ArgSpec rid{"rid", ArgType::Integer};
    const ArgSpec key{"key", ArgType::String};
    auto id_of = [](const Json& args) { return args.at("rid").get<StoreId>(); };

    registry.add({"store.load",
                  {{"path", ArgType::String},
                   {"autoSave", ArgType::Boolean, false},
                   {"defaults", ArgType::Object, false}},
                  [kv](const Json& args, Reply reply) {
                      // Saving on its own is what a caller gets unless it opts out.
                      auto flag = args.find("autoSave");
                      // Only an explicit false turns saving off; an absent flag, or one that is
                      // not a boolean, counts as true.
                      bool auto_save =
                          flag == args.end() || !flag->is_boolean() || flag->get<bool>();
                      std::optional<Json> defaults;
                      if (auto it = args.find("defaults"); it != args.end() && it->is_object())
                          defaults = *it;
                      kv->load(args.at("path").get<std::string>(), auto_save, std::move(defaults),
                               [reply = std::move(reply)](Result<StoreId> id) {
                                   reply(as_json(std::move(id)));
                               });
                  }});

    // The quick operations work on memory and answer at once.
    auto quick = [&](const char* name, std::vector<ArgSpec> args,
                     std::function<Result<Json>(StoreId, const Json&)> fn) {
        // Puts the store id in front of the command's own arguments: store.get declares {key} and
        // is registered with {rid, key}.
        args.insert(args.begin(), rid);
        registry.add({name, std::move(args),
                      CommandRegistry::at_once(
                          [fn = std::move(fn), id_of](const Json& a) { return fn(id_of(a), a); })});
    };
    quick("store.get", {key},
          [kv](StoreId id, const Json& a) { return kv->get(id, a.at("key").get<std::string>()); });
    // A null value arrives as an absent argument; it is stored as null all the same.
    quick("store.set", {key, {"value", ArgType::Any, false}}, [kv](StoreId id, const Json& a) {
        return as_json(kv->set(id, a.at("key").get<std::string>(), a.value("value", Json())));
    });
    quick("store.has", {key}, [kv](StoreId id, const Json& a) {
        return as_json(kv->has(id, a.at("key").get<std::string>()));
    });
    quick("store.delete", {key}, [kv](StoreId id, const Json& a) {
        return as_json(kv->remove(id, a.at("key").get<std::string>()));
    });
    quick("store.clear", {}, [kv](StoreId id, const Json&) { return as_json(kv->clear(id)); });
    quick("store.reset", {}, [kv](StoreId id, const Json&) { return as_json(kv->reset(id)); });
    quick("store.keys", {}, [kv](StoreId id, const Json&) { return kv->keys(id); });
    quick("store.values", {}, [kv](StoreId id, const Json&) { return kv->values(id); });
    quick("store.entries", {}, [kv](StoreId id, const Json&) { return kv->entries(id); });
    quick("store.length", {}, [kv](StoreId id, const Json&) { return as_json(kv->length(id)); });

    // The disk operations answer when the worker is done.
    auto on_disk = [&](const char* name, void (KeyValueStoreService::*op)(
                                             StoreId, KeyValueStoreService::Done<void>)) {
        registry.add({name, {rid}, [kv, op, id_of](const Json& a, Reply reply) {
                          (kv->*op)(id_of(a), [reply = std::move(reply)](Result<void> done) {
                              reply(as_json(std::move(done)));
                          });
                      }});
    };
    on_disk("store.reload", &KeyValueStoreService::reload);
    on_disk("store.save", &KeyValueStoreService::save);
}

}  // namespace tindra
