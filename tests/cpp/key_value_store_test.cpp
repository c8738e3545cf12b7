// The key-value store service against real files in a temporary folder, with a real thread pool
// behind it and the GLib main context spun by the test while it waits for answers.

#include "core/key_value_store.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include "main_loop.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_registry.hpp"
#include "core/glib_executor.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An upper bound for a wait, not a fixed delay: spin_until returns as soon as its condition holds,
// so only a failing test takes this long.
constexpr auto answer_timeout = 10s;

// Runs the default main context until done() holds or the timeout passes.

class TempDir {
public:
    // g_dir_make_tmp replaces the six X's to get a fresh name, so runs don't share a folder. A
    // failure throws here, before a test body can touch any path.
    TempDir() {
        GError* error = nullptr;
        gchar* made = g_dir_make_tmp("tindra-kv-XXXXXX", &error);
        if (made == nullptr) throw std::runtime_error(error->message);
        path_ = made;
        g_free(made);
    }
    // The error_code overload keeps a failed removal from throwing; an exception leaving a
    // destructor would end the whole test program.
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that can't be opened gives nullopt and an empty file gives "", so a comparison with an
// expected text tells the two apart.
std::optional<std::string> read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first, as the service may not have made them yet. The stream is
// flushed and closed when it goes out of scope, so a later read sees the text.
void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Text for assertion messages. The outer optional is empty when the wait timed out; otherwise the
// Result inside says ok or carries its error.
template <class T>
std::string describe(const std::optional<Result<T>>& answer) {
    if (!answer) return "no answer";
    return answer->ok() ? "ok" : answer->error();
}

// Each test gets its own folder and executor. Services are created inside the test bodies, so they
// are destroyed before the executor and the folder they work with.
class KeyValueStoreTest : public ::testing::Test {
protected:
    // Short enough to wait for in a test. Checks that nothing is written wait for a multiple of
    // it, such as 10 x 30 ms = 300 ms.
    static constexpr auto autosave_delay = 30ms;

    // One level below the temporary folder, so a test can see whether the service created it, and
    // a path such as "../outside.json" would still land where the cleanup reaches.
    fs::path data_dir() const { return temp_.path() / "data"; }
    fs::path file(const std::string& name) const { return data_dir() / name; }

    // The data folder does not exist yet: the first write has to create it.
    std::unique_ptr<KeyValueStoreService> make_service(
        std::chrono::milliseconds delay = autosave_delay) {
        return std::make_unique<KeyValueStoreService>(data_dir(), executor_, delay);
    }

    // Turns a callback call into a blocking one: start receives the callback, and the main context
    // is spun until it has run. T appears only in the return type and the callback, so callers
    // must name it. An empty optional means that no answer came in time.
    template <class T, class Start>
    static std::optional<Result<T>> await(Start start) {
        // Shared with the callback, because after a timeout the callback may still run when this
        // function has already returned.
        auto answer = std::make_shared<std::optional<Result<T>>>();
        start([answer](Result<T> result) { answer->emplace(std::move(result)); });
        spin_until([&] { return answer->has_value(); }, answer_timeout);
        return *answer;
    }

    std::optional<Result<StoreId>> load(KeyValueStoreService& service, const std::string& path,
                                        bool auto_save = false, std::optional<Json> defaults = {}) {
        return await<StoreId>([&](auto done) { service.load(path, auto_save, defaults, done); });
    }

    StoreId open(KeyValueStoreService& service, const std::string& path, bool auto_save = false,
                 std::optional<Json> defaults = {}) {
        // Uses EXPECT because the ASSERT macros return without a value and so can't stand in a
        // function that returns a StoreId. After a failure the test goes on with -1.
        auto id = load(service, path, auto_save, std::move(defaults));
        EXPECT_TRUE(id && id->ok()) << describe(id);
        return id && id->ok() ? id->value() : -1;
    }

    // Returns only once the answer has arrived or the wait has timed out, so after an ok answer a
    // test can compare the file at once.
    std::optional<Result<void>> save(KeyValueStoreService& service, StoreId id) {
        return await<void>([&](auto done) { service.save(id, done); });
    }

    std::optional<Result<void>> reload(KeyValueStoreService& service, StoreId id) {
        return await<void>([&](auto done) { service.reload(id, done); });
    }

    // Declared before executor_, so it is destroyed after it: the folder is still there while the
    // executor shuts down.
    TempDir temp_;
    GlibExecutor executor_{4};
};

// --- Files on disk -------------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, RoundTripThroughTheFileKeepsKeyOrderAndIsPrettyPrinted) {
    {
        // This service lives only in the inner block. The one opened further down is a new object
        // and has to get its values from the file.
        auto service = make_service();
        StoreId id = open(*service, "settings.json");
        ASSERT_TRUE(service->set(id, "zeta", 1).ok());
        ASSERT_TRUE(service->set(id, "alpha", Json::parse(R"({"b": 2, "a": [1, "x"]})")).ok());
        ASSERT_TRUE(service->set(id, "mid", "grüß").ok());
        ASSERT_TRUE(service->set(id, "zeta", true).ok());  // replacing keeps the key's place
        auto saved = save(*service, id);
        ASSERT_TRUE(saved && saved->ok()) << describe(saved);
    }
    const std::string expected =
        "{\n"
        "  \"zeta\": true,\n"
        "  \"alpha\": {\n"
        "    \"b\": 2,\n"
        "    \"a\": [\n"
        "      1,\n"
        "      \"x\"\n"
        "    ]\n"
        "  },\n"
        "  \"mid\": \"grüß\"\n"
        "}\n";
    EXPECT_EQ(read_text(file("settings.json")), expected);

    auto service = make_service();
    StoreId id = open(*service, "settings.json");
    // Compared as an array, so a wrong key order fails just as a missing key does.
    EXPECT_EQ(service->keys(id).value(), Json::parse(R"(["zeta", "alpha", "mid"])"));
    EXPECT_EQ(service->get(id, "alpha").value(), Json::parse(R"({"b": 2, "a": [1, "x"]})"));
    EXPECT_EQ(service->get(id, "mid").value(), "grüß");
}

TEST_F(KeyValueStoreTest, WithoutAutoSaveNothingIsWrittenUntilSave) {
    auto service = make_service();
    StoreId id = open(*service, "manual.json", false);
    // A set, a remove and another set: neither kind of change may start a write by itself.
    ASSERT_TRUE(service->set(id, "a", 1).ok());
    ASSERT_TRUE(service->remove(id, "a").ok());
    ASSERT_TRUE(service->set(id, "b", 2).ok());
    spin_for(autosave_delay * 10);
    EXPECT_FALSE(fs::exists(file("manual.json")));
    // Loading a missing file must not create the folder either; the explicit save below is the
    // first thing that does.
    EXPECT_FALSE(fs::exists(data_dir()));

    auto saved = save(*service, id);
    ASSERT_TRUE(saved && saved->ok()) << describe(saved);
    EXPECT_EQ(read_text(file("manual.json")), "{\n  \"b\": 2\n}\n");
}

TEST_F(KeyValueStoreTest, AutoSaveWritesSoonAfterAChange) {
    auto service = make_service();
    StoreId id = open(*service, "auto.json", true);
    ASSERT_TRUE(service->set(id, "a", 1).ok());
    ASSERT_TRUE(service->set(id, "b", 2).ok());
    // Waits for the text with both entries, so a write that holds only the first is passed over.
    // While the file is missing, read_text gives nullopt, which is simply unequal.
    EXPECT_TRUE(spin_until(
        [&] { return read_text(file("auto.json")) == "{\n  \"a\": 1,\n  \"b\": 2\n}\n"; },
        answer_timeout));
}

TEST_F(KeyValueStoreTest, ClosingTheServiceWritesAPendingAutoSave) {
    {
        // With a delay of one hour the timer can't fire during the test, so only the destruction
        // of the service at the end of this block can write the file.
        auto service = make_service(1h);
        StoreId id = open(*service, "pending.json", true);
        ASSERT_TRUE(service->set(id, "kept", "yes").ok());
        EXPECT_FALSE(fs::exists(file("pending.json")));
    }
    // Read without spinning the main context: the write has to be complete by the time the
    // destructor returns.
    EXPECT_EQ(read_text(file("pending.json")), "{\n  \"kept\": \"yes\"\n}\n");
}

TEST_F(KeyValueStoreTest, ABrokenFileFailsToLoadAndIsLeftByteForByte) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The first two and the last don't parse; the other three are valid JSON whose top level is
    // not an object. An empty file counts as broken, not as missing, so it doesn't fall back to
    // the defaults.
    const std::vector<Case> cases = {
        {"not JSON", "{\"theme\": \"dark\",,"},
        {"empty", ""},
        {"an array", "[1, 2, 3]"},
        {"a string", "\"settings\""},
        {"a number", "42\n"},
        {"trailing garbage", "{\"a\": 1} x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(file("broken.json"), c.content);
        {
            auto service = make_service();
            // Auto save and defaults are both given, the combination in which a service that fell
            // back to the defaults could overwrite the user's file.
            auto id = load(*service, "broken.json", true, Json{{"theme", "system"}});
            ASSERT_TRUE(id.has_value());
            ASSERT_FALSE(id->ok());
            // The message has to name the file, so that the reader knows which one to mend.
            EXPECT_NE(id->error().find("broken.json"), std::string::npos) << id->error();
            // Nothing was opened, so a second attempt reads the file again and fails again.
            auto again = load(*service, "broken.json");
            ASSERT_TRUE(again.has_value());
            EXPECT_FALSE(again->ok());
        }
        // Checked after the service is gone, since closing it would write out a pending auto save.
        EXPECT_EQ(read_text(file("broken.json")), c.content);
    }
}

TEST_F(KeyValueStoreTest, AMissingFileLoadsAsDefaultsWithoutCreatingIt) {
    struct Case {
        const char* name;
        std::optional<Json> defaults;
        Json entries;
    };
    // The expected entries are parsed from text because a braced list of pairs that start with a
    // string becomes a Json object, as the defaults here do, and not an array of arrays.
    const std::vector<Case> cases = {
        {"no defaults", std::nullopt, Json::array()},
        {"defaults", Json{{"theme", "system"}, {"size", 15}},
         Json::parse(R"([["theme", "system"], ["size", 15]])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = make_service();
        // Auto save is on, yet taking over the defaults must not count as a change that needs
        // writing.
        StoreId id = open(*service, std::string(c.name) + ".json", true, c.defaults);
        EXPECT_EQ(service->entries(id).value(), c.entries);
        EXPECT_EQ(service->length(id).value(), c.entries.size());
        // An absent key is a success with a null value, not an error, so get alone can't tell it
        // from a key stored as null.
        EXPECT_EQ(service->get(id, "absent").value(), Json());
    }
    // By now each service has been destroyed, so a write held back until closing would show here
    // too.
    EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(KeyValueStoreTest, AnExistingFileWinsOverTheDefaults) {
    write_text(file("settings.json"), R"({"theme": "dark"})");
    auto service = make_service();
    // The defaults are not merged into the file's values: size is missing from the entries until
    // reset. Reset then brings back both defaults, so they must be kept even when the file wins.
    StoreId id = open(*service, "settings.json", false, Json{{"theme", "system"}, {"size", 15}});
    EXPECT_EQ(service->entries(id).value(), Json::parse(R"([["theme", "dark"]])"));
    ASSERT_TRUE(service->reset(id).ok());
    EXPECT_EQ(service->entries(id).value(), Json::parse(R"([["theme", "system"], ["size", 15]])"));
}

TEST_F(KeyValueStoreTest, ReloadReadsWhatIsOnDiskNow) {
    auto service = make_service();
    StoreId id = open(*service, "reload.json", false, Json{{"d", 0}});
    ASSERT_TRUE(service->set(id, "a", 1).ok());
    ASSERT_TRUE(save(*service, id)->ok());

    // Other values in another order: a changes from 1 to 2 and c comes first. The entries must
    // follow the file in both, with nothing left over from memory.
    write_text(file("reload.json"), R"({"c": 3, "a": 2})");
    auto reloaded = reload(*service, id);
    ASSERT_TRUE(reloaded && reloaded->ok()) << describe(reloaded);
    EXPECT_EQ(service->entries(id).value(), Json::parse(R"([["c", 3], ["a", 2]])"));

    // A file broken behind our back fails the reload and leaves the values alone.
    write_text(file("reload.json"), "{oops");
    reloaded = reload(*service, id);
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_FALSE(reloaded->ok());
    EXPECT_EQ(service->entries(id).value(), Json::parse(R"([["c", 3], ["a", 2]])"));
    EXPECT_EQ(read_text(file("reload.json")), "{oops");

    // A file removed behind our back reloads as the defaults.
    fs::remove(file("reload.json"));
    reloaded = reload(*service, id);
    ASSERT_TRUE(reloaded && reloaded->ok()) << describe(reloaded);
    EXPECT_EQ(service->entries(id).value(), Json::parse(R"([["d", 0]])"));
}

// The save is started but not awaited, so the reload has to queue behind it. If it read first, it
// would find no file and end with no value for v.
TEST_F(KeyValueStoreTest, ReloadSeesASaveStartedBeforeIt) {
    auto service = make_service();
    StoreId id = open(*service, "order.json");
    ASSERT_TRUE(service->set(id, "v", "saved").ok());
    service->save(id, [](Result<void>) {});
    // Changed after the save began. The file must hold the value from the moment of the call,
    // "saved", and the reload then discards this one.
    ASSERT_TRUE(service->set(id, "v", "unsaved").ok());
    auto reloaded = reload(*service, id);
    ASSERT_TRUE(reloaded && reloaded->ok()) << describe(reloaded);
    EXPECT_EQ(service->get(id, "v").value(), "saved");
}

// Starts 300 saves without spinning the main context in between, so many are outstanding at once
// and would finish out of order if the service did not keep them in line.
TEST_F(KeyValueStoreTest, WritesFinishInTheOrderTheyWereStarted) {
    auto service = make_service();
    StoreId id = open(*service, "many.json");
    constexpr int count = 300;
    auto finished = std::make_shared<std::vector<int>>();
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(service->set(id, "counter", i).ok());
        // Seven keys take turns and the length runs from 0 to 49 and starts over: i = 49 stores 49
        // characters, i = 50 none. The file therefore grows and shrinks, and remains of a longer
        // write would show.
        ASSERT_TRUE(service->set(id, "key" + std::to_string(i % 7), std::string(i % 50, 'x')).ok());
        // The callback holds its own reference to the list, so a late answer after a timeout still
        // has somewhere to go.
        service->save(id, [finished, i](Result<void> result) {
            EXPECT_TRUE(result.ok()) << result.error();
            finished->push_back(i);
        });
    }
    ASSERT_TRUE(spin_until([&] { return finished->size() == count; }, answer_timeout));
    // The values must be exactly 0, 1, 2 and so on; a count alone would not notice two answers
    // swapped.
    for (int i = 0; i < count; ++i) ASSERT_EQ((*finished)[i], i);

    auto text = read_text(file("many.json"));
    ASSERT_TRUE(text.has_value());
    Json on_disk = Json::parse(*text);
    // The last save started must also be the last on disk, so the counter is 299.
    EXPECT_EQ(on_disk["counter"], count - 1);
    Json entries = service->entries(id).value();
    // entries gives an array of [key, value] pairs; they are put back into an object to compare
    // with the parsed file.
    Json in_memory = Json::object();
    for (const Json& entry : entries) in_memory[entry[0].get<std::string>()] = entry[1];
    EXPECT_EQ(on_disk, in_memory);
    // No temporary file is left beside the store.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir()))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"many.json"});
}

TEST_F(KeyValueStoreTest, AFailedWriteIsReportedToTheSaver) {
    auto service = make_service();
    StoreId id = open(*service, "sub/store.json");
    ASSERT_TRUE(service->set(id, "a", 1).ok());
    // Placed only after the store was opened, so that the load succeeds and the save is what
    // fails: a folder can't be created where a plain file of that name stands.
    write_text(data_dir() / "sub", "a file where the folder should be");
    auto saved = save(*service, id);
    ASSERT_TRUE(saved.has_value());
    ASSERT_FALSE(saved->ok());
    EXPECT_NE(saved->error().find("sub"), std::string::npos) << saved->error();
}

// --- Paths and identity
// ---------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, PathsThatLeaveTheDataFolderAreRefused) {
    // The first three name no file, the fourth is absolute and the rest contain "..". The last
    // would resolve to a place inside the data folder and is refused all the same.
    const std::vector<std::string> refused = {
        "",
        ".",
        "sub/",
        (temp_.path() / "outside.json").string(),
        "../outside.json",
        "sub/../../outside.json",
        "sub/../inside.json",
    };
    auto service = make_service();
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        auto id = load(*service, path, true);
        ASSERT_TRUE(id.has_value());
        EXPECT_FALSE(id->ok());
    }
    EXPECT_FALSE(fs::exists(temp_.path() / "outside.json"));
    // A refused path must leave no trace, not even the data folder.
    EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(KeyValueStoreTest, TheSamePathGivesTheSameOpenStore) {
    auto service = make_service();
    StoreId first = open(*service, "settings.json", false, Json{{"a", 1}});
    ASSERT_TRUE(service->set(first, "b", 2).ok());
    // The second load differs in auto save and defaults but gets the same id, and the entries
    // checked below show that "other" was not added to the open store.
    StoreId again = open(*service, "settings.json", true, Json{{"other", 0}});
    // Another spelling of the same path must not open a second store, or two sets of values would
    // compete for one file.
    StoreId spelled = open(*service, "./settings.json");
    StoreId other = open(*service, "sub/settings.json");
    EXPECT_EQ(again, first);
    EXPECT_EQ(spelled, first);
    EXPECT_NE(other, first);
    EXPECT_EQ(service->entries(again).value(), Json::parse(R"([["a", 1], ["b", 2]])"));

    // This store was never changed, yet an explicit save writes it, as an empty object, and
    // creates its subfolder.
    ASSERT_TRUE(save(*service, other)->ok());
    EXPECT_EQ(read_text(file("sub/settings.json")), "{}\n");
}

// --- Bridge commands
// ------------------------------------------------------------------------------

class KeyValueStoreCommandsTest : public KeyValueStoreTest {
protected:
    // The service comes first because the commands registered at the end work on it.
    void SetUp() override {
        service_ = make_service();
        // The registry is given exactly the store commands as its permitted names; a new store
        // command under test has to be added here.
        std::set<std::string> permitted = {
            "store.load",   "store.get",    "store.set",  "store.has",    "store.delete",
            "store.clear",  "store.reset",  "store.keys", "store.values", "store.entries",
            "store.length", "store.reload", "store.save"};
        registry_ = std::make_unique<CommandRegistry>(permitted, executor_);
        register_store_commands(*registry_, *service_);
    }

    // Goes through the registry by name with Json arguments, so argument checking and the
    // conversion of the answer are tested along with the service.
    std::optional<Result<Json>> call(const std::string& name, const Json& args) {
        return await<Json>([&](auto done) { registry_->dispatch(name, args, done); });
    }

    // Declared before registry_, so it is destroyed after it and the registered commands don't
    // outlast the service they were given.
    std::unique_ptr<KeyValueStoreService> service_;
    std::unique_ptr<CommandRegistry> registry_;
};

TEST_F(KeyValueStoreCommandsTest, OperationsAnswerAsExpected) {
    // Auto save is off so that the file changes only at the store.save step below; the later reset
    // and clear must not reach it.
    auto loaded =
        call("store.load",
             {{"path", "ops.json"}, {"autoSave", false}, {"defaults", {{"theme", "system"}}}});
    ASSERT_TRUE(loaded && loaded->ok()) << describe(loaded);
    const Json rid = loaded->value();
    ASSERT_TRUE(rid.is_number_integer());

    struct Step {
        const char* command;
        Json args;  // rid is added
        Json answer;
    };
    // The steps share one store and depend on their order. The save writes theme, a and n; reset
    // and clear then change only memory, and the reload brings those three back. Key n, stored as
    // null, is told from the absent zz by has, since get answers null for both.
    const std::vector<Step> steps = {
        {"store.get", {{"key", "theme"}}, "system"},
        {"store.set", {{"key", "b"}, {"value", 2}}, nullptr},
        {"store.set", {{"key", "a"}, {"value", {{"x", 1}}}}, nullptr},
        {"store.set", {{"key", "theme"}, {"value", "dark"}}, nullptr},
        {"store.keys", Json::object(), Json::parse(R"(["theme", "b", "a"])")},
        {"store.values", Json::object(), Json::parse(R"(["dark", 2, {"x": 1}])")},
        {"store.entries", Json::object(),
         Json::parse(R"([["theme", "dark"], ["b", 2], ["a", {"x": 1}]])")},
        {"store.length", Json::object(), 3},
        {"store.has", {{"key", "b"}}, true},
        {"store.has", {{"key", "zz"}}, false},
        {"store.get", {{"key", "zz"}}, nullptr},
        {"store.delete", {{"key", "b"}}, true},
        {"store.delete", {{"key", "b"}}, false},
        {"store.keys", Json::object(), Json::parse(R"(["theme", "a"])")},
        {"store.set", {{"key", "n"}, {"value", nullptr}}, nullptr},
        {"store.has", {{"key", "n"}}, true},
        {"store.get", {{"key", "n"}}, nullptr},
        {"store.save", Json::object(), nullptr},
        {"store.reset", Json::object(), nullptr},
        {"store.entries", Json::object(), Json::parse(R"([["theme", "system"]])")},
        {"store.clear", Json::object(), nullptr},
        {"store.length", Json::object(), 0},
        {"store.reload", Json::object(), nullptr},
        {"store.entries", Json::object(),
         Json::parse(R"([["theme", "dark"], ["a", {"x": 1}], ["n", null]])")},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // A copy, as the steps are const and the resource id is known only at run time.
        Json args = step.args;
        args["rid"] = rid;
        SCOPED_TRACE("step " + std::to_string(i) + ": " + step.command + " " + args.dump());
        auto answer = call(step.command, args);
        ASSERT_TRUE(answer && answer->ok()) << describe(answer);
        EXPECT_EQ(answer->value(), step.answer);
    }
}

TEST_F(KeyValueStoreCommandsTest, AnUnknownResourceIsAnError) {
    const std::vector<std::pair<const char*, Json>> calls = {
        {"store.get", {{"key", "a"}}},     {"store.set", {{"key", "a"}, {"value", 1}}},
        {"store.has", {{"key", "a"}}},     {"store.delete", {{"key", "a"}}},
        {"store.clear", Json::object()},   {"store.reset", Json::object()},
        {"store.keys", Json::object()},    {"store.values", Json::object()},
        {"store.entries", Json::object()}, {"store.length", Json::object()},
        {"store.reload", Json::object()},  {"store.save", Json::object()},
    };
    for (const auto& [command, base] : calls) {
        SCOPED_TRACE(command);
        Json args = base;
        // No store has been loaded in this test, so no id can be valid.
        args["rid"] = 4711;
        auto answer = call(command, args);
        ASSERT_TRUE(answer.has_value());
        ASSERT_FALSE(answer->ok());
        EXPECT_EQ(answer->error(), "Unknown store resource 4711.");
    }
}

// The command saves by itself when autoSave is left out, unlike this fixture's load helper, which
// passes false by default.
TEST_F(KeyValueStoreCommandsTest, LoadSavesOnItsOwnUnlessToldNotTo) {
    auto automatic = call("store.load", {{"path", "auto.json"}});
    auto manual = call("store.load", {{"path", "manual.json"}, {"autoSave", false}});
    ASSERT_TRUE(automatic && automatic->ok()) << describe(automatic);
    ASSERT_TRUE(manual && manual->ok()) << describe(manual);
    ASSERT_TRUE(call("store.set", {{"rid", automatic->value()}, {"key", "k"}, {"value", 1}})->ok());
    ASSERT_TRUE(call("store.set", {{"rid", manual->value()}, {"key", "k"}, {"value", 1}})->ok());
    EXPECT_TRUE(spin_until([&] { return fs::exists(file("auto.json")); }, answer_timeout));
    // Runs after auto.json has appeared, so auto save is known to work, and then allows 5 x 30 ms
    // more for an unwanted write of manual.json.
    spin_for(autosave_delay * 5);
    EXPECT_FALSE(fs::exists(file("manual.json")));
}

TEST_F(KeyValueStoreCommandsTest, IllFormedLoadsAreRefused) {
    // Apart from the last, these are missing or ill-typed arguments; the last is well-typed but
    // names a path outside the data folder.
    const std::vector<std::pair<const char*, Json>> cases = {
        {"no path", Json::object()},
        {"path not a string", {{"path", 3}}},
        {"defaults not an object", {{"path", "x.json"}, {"defaults", Json::array({1})}}},
        {"autoSave not a boolean", {{"path", "x.json"}, {"autoSave", "yes"}}},
        {"absolute path", {{"path", "/tmp/x.json"}}},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        auto answer = call("store.load", args);
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->ok());
    }
}

}  // namespace
}  // namespace tindra
