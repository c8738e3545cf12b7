// The folder watch against real folders in a temporary directory; the test spins the default GLib
// main context, where the monitors and the debounce timers live, while it waits for events.

#include "core/folder_watch.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "main_loop.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/command_registry.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The limit for a wait that expects an event. It is far above the 150 ms delay, so a busy machine
// does not fail a test.
constexpr auto event_timeout = 10s;
// The debounce time used unless a test gives its own. Several pauses below are fractions of it, so
// a change here moves them along.
constexpr auto delay = 150ms;
// Long enough for a late or second batch to show up if there were one.
constexpr auto settle = delay * 4;

// Gives new monitors a moment before the test changes anything.
void drain() { spin_for(50ms); }

// Truncates an existing file and closes the stream on return. One call can therefore cause several
// file system events for the same path, which the watch has to merge.
void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

struct Recorded {
    std::string event;
    Json payload;
    // Taken when the event is emitted, on the same clock the tests read before writing, so the two
    // can be subtracted.
    std::int64_t at_us;  // monotonic
};

class RecordingSink final : public EventSink {
public:
    void emit(const std::string& event, const Json& payload) override {
        events.push_back({event, payload, g_get_monotonic_time()});
        // Runs after the event is stored, so a callback that ends the watch still leaves its event
        // on record.
        if (on_emit) on_emit(payload);
    }
    std::vector<Recorded> events;
    std::function<void(const Json&)> on_emit;
};

// Gives each test its own folder, a recording sink and a watch service that reports into it.
// Events arrive only while the main context spins, so a test has to go through drain, spin_for or
// a wait to see them.
class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        GError* error = nullptr;
        gchar* made = g_dir_make_tmp("tindra-watch-XXXXXX", &error);
        ASSERT_NE(made, nullptr) << error->message;
        // The reported paths are canonical; so is the folder we compare them with.
        root_ = fs::canonical(made);
        g_free(made);
    }
    void TearDown() override {
        // The watches must end before the folder is removed, or the removal itself would count as
        // a change in it.
        service_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path folder(const std::string& name) {
        fs::create_directories(root_ / name);
        return root_ / name;
    }

    WatchId watch(const std::vector<fs::path>& paths, std::chrono::milliseconds wait = delay) {
        std::vector<std::string> texts;
        for (const fs::path& path : paths) texts.push_back(path.string());
        auto id = service_->watch(texts, wait);
        EXPECT_TRUE(id.ok()) << id.error();
        drain();
        // After a failed watch the test goes on with -1, having recorded the failure above.
        return id.ok() ? id.value() : -1;
    }

    // Waits for at least this many events, so a test that needs an exact number spins for settle
    // afterwards and counts again.
    bool wait_for_events(std::size_t count) {
        return spin_until([&] { return sink_.events.size() >= count; }, event_timeout);
    }

    static std::vector<std::string> paths_of(const Recorded& recorded) {
        std::vector<std::string> paths;
        for (const Json& path : recorded.payload.at("paths"))
            paths.push_back(path.get<std::string>());
        return paths;
    }

    static bool reports(const Recorded& recorded, const fs::path& path) {
        for (const std::string& reported : paths_of(recorded))
            if (reported == path.string()) return true;
        return false;
    }

    fs::path root_;
    RecordingSink sink_;
    // The service keeps reporting into the sink and is declared after it, so it is also destroyed
    // first.
    std::unique_ptr<FolderWatchService> service_ = std::make_unique<FolderWatchService>(sink_);
};

// --- What is reported ----------------------------------------------------------------------------

TEST_F(FolderWatchTest, AFileWrittenIntoAWatchedFolderIsReported) {
    fs::path docs = folder("docs");
    WatchId id = watch({docs});
    write_text(docs / "note.md", "# Note\n");
    ASSERT_TRUE(wait_for_events(1));
    const Recorded& first = sink_.events[0];
    EXPECT_EQ(first.event, "fs-watch");
    EXPECT_EQ(first.payload.at("id"), id);
    EXPECT_TRUE(reports(first, docs / "note.md")) << first.payload.dump();
    auto paths = paths_of(first);
    // Creating and writing one file raises more than one event for it; the set is as large as the
    // list only if the path is given once.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size())
        << "duplicates";
}

TEST_F(FolderWatchTest, AChangeInEitherOfTwoFoldersIsReported) {
    fs::path first = folder("first");
    fs::path second = folder("second");
    for (const fs::path& target : {first, second}) {
        SCOPED_TRACE(target.string());
        sink_.events.clear();
        // Both folders are watched in both rounds, and only the changed one differs. That shows
        // neither path of a list is dropped.
        WatchId id = watch({first, second});
        write_text(target / "changed.md", "text");
        ASSERT_TRUE(wait_for_events(1));
        EXPECT_EQ(sink_.events[0].payload.at("id"), id);
        EXPECT_TRUE(reports(sink_.events[0], target / "changed.md"))
            << sink_.events[0].payload.dump();
        // Without this the first round's watch would also report the second round's change,
        // perhaps ahead of the new one and under the old id.
        service_->unwatch(id);
    }
}

TEST_F(FolderWatchTest, ChangesInsideASubfolderAreNotReported) {
    fs::path top = folder("top");
    fs::path sub = folder("top/sub");
    // The subfolder exists before the watch starts, so its own creation is not a change in the
    // watched folder.
    watch({top});
    write_text(sub / "deep.md", "deep");
    fs::create_directories(sub / "deeper");
    write_text(sub / "deeper" / "deepest.md", "deepest");
    spin_for(settle);
    // The text after << is evaluated only on failure, when there is a first event to print.
    EXPECT_TRUE(sink_.events.empty()) << sink_.events[0].payload.dump();

    // The watch is alive all the same: a change beside the subfolder comes through, alone.
    write_text(top / "beside.md", "beside");
    ASSERT_TRUE(wait_for_events(1));
    // Searching backwards from position 0 can match only at the start, so npos means the path does
    // not begin with the subfolder.
    for (const std::string& path : paths_of(sink_.events[0]))
        EXPECT_EQ(path.rfind(sub.string(), 0), std::string::npos) << path;
}

TEST_F(FolderWatchTest, ABurstOfWritesWithinTheDelayArrivesAsOneBatchAfterTheDelay) {
    fs::path docs = folder("docs");
    WatchId id = watch({docs});
    // Read before the first write, so the measured time includes the whole delay even if writing
    // is slow.
    std::int64_t first_write = g_get_monotonic_time();
    write_text(docs / "a.md", "1");
    write_text(docs / "b.md", "2");
    // A quarter of 150 ms is 37 ms in whole milliseconds, so the two pauses make about 74 ms and
    // the last write still falls within the delay of the first.
    spin_for(delay / 4);
    write_text(docs / "a.md", "3");
    spin_for(delay / 4);
    write_text(docs / "c.md", "4");
    ASSERT_TRUE(wait_for_events(1));
    spin_for(settle);

    ASSERT_EQ(sink_.events.size(), 1u);
    const Recorded& batch = sink_.events[0];
    EXPECT_GE(batch.at_us - first_write, std::chrono::microseconds(delay).count());
    EXPECT_EQ(batch.payload.at("id"), id);
    // The list is compared in order: a.md, written twice, appears once and first. This order is
    // both alphabetical and that of the first writes.
    std::vector<std::string> expected = {(docs / "a.md").string(), (docs / "b.md").string(),
                                         (docs / "c.md").string()};
    EXPECT_EQ(paths_of(batch), expected);
}

// A file that changes more often than the delay (a log, a build output) must not hold back the
// report of another change in the same watch.
TEST_F(FolderWatchTest, AFileChangingFasterThanTheDelayDoesNotHoldBackOtherChanges) {
    // The log is written about every 100 ms against a delay of 400 ms. A timer that started again
    // at each change would not fire during the 2000 ms of writing.
    constexpr auto watch_delay = 400ms;
    constexpr auto write_every = 100ms;
    constexpr auto writing_for = 2000ms;
    fs::path docs = folder("docs");
    watch({docs}, watch_delay);

    const std::int64_t start = g_get_monotonic_time();
    auto elapsed = [&] {
        return std::chrono::microseconds(g_get_monotonic_time() - start);
    };
    std::optional<std::int64_t> other_written;
    std::optional<std::int64_t> other_reported;
    for (int round = 0; elapsed() < writing_for; ++round) {
        write_text(docs / "build.log", "line " + std::to_string(round) + "\n");
        // The other file is written once, after 300 ms, when the log has changed several times and
        // a report may already be waiting.
        if (!other_written && elapsed() >= 300ms) {
            write_text(docs / "note.md", "changed once");
            other_written = g_get_monotonic_time();
        }
        spin_for(write_every);
        // Checked inside the loop only, so a report that comes after the writing has stopped is
        // not accepted. The time comes from the record, not from this check, which runs just once
        // per round.
        for (const Recorded& recorded : sink_.events)
            if (!other_reported && reports(recorded, docs / "note.md"))
                other_reported = recorded.at_us;
    }
    ASSERT_TRUE(other_written.has_value());
    ASSERT_TRUE(other_reported.has_value())
        << "the other change was still held back when the writes stopped";
    // Within one delay of the change, give or take the main loop's scheduling.
    EXPECT_LE(*other_reported - *other_written,
              std::chrono::microseconds(watch_delay + 250ms).count());
}

TEST_F(FolderWatchTest, AnAtomicReplaceIsReportedUnderTheFinalName) {
    fs::path docs = folder("docs");
    // Written before the watch starts, so a later report of doc.md can only come from the rename.
    write_text(docs / "doc.md", "old");
    watch({docs});
    write_text(docs / ".doc.md.tmp", "new");
    fs::rename(docs / ".doc.md.tmp", docs / "doc.md");
    // Looks through the events recorded so far and not just the first, because an earlier batch
    // may name only the temporary file.
    ASSERT_TRUE(spin_until(
        [&] {
            for (const Recorded& recorded : sink_.events)
                if (reports(recorded, docs / "doc.md")) return true;
            return false;
        },
        event_timeout));
}

TEST_F(FolderWatchTest, RemovalsAndMovesAreReported) {
    fs::path docs = folder("docs");
    fs::path elsewhere = folder("elsewhere");
    // The files exist before the watches do, so that only the removal and the moves below are
    // reported.
    write_text(docs / "gone.md", "x");
    write_text(docs / "renamed.md", "x");
    write_text(docs / "leaving.md", "x");
    write_text(elsewhere / "arriving.md", "x");
    WatchId id = watch({docs});
    // Watched too, by another watch, so that the system can pair both sides of each move.
    WatchId other_id = watch({elsewhere});
    fs::remove(docs / "gone.md");
    fs::rename(docs / "renamed.md", docs / "new-name.md");
    fs::rename(docs / "leaving.md", elsewhere / "left.md");
    fs::rename(elsewhere / "arriving.md", docs / "arrived.md");
    // At least one event is due from each watch, but one watch may send both. The settling time
    // lets the rest arrive before the paths are collected.
    ASSERT_TRUE(wait_for_events(2));
    spin_for(settle);
    std::set<std::string> reported;
    std::set<std::string> reported_elsewhere;
    for (const Recorded& recorded : sink_.events) {
        // The id decides the set, not the path, so a path reported by the wrong watch shows up as
        // a wrong set below.
        auto& into = recorded.payload.at("id") == id ? reported : reported_elsewhere;
        for (const std::string& path : paths_of(recorded)) into.insert(path);
    }
    // A rename within the folder gives two paths, the old and the new name. A move across the
    // border gives one here: leaving.md for the way out, arrived.md for the way in. With gone.md
    // that makes five.
    for (const char* name : {"gone.md", "renamed.md", "new-name.md", "leaving.md", "arrived.md"})
        EXPECT_TRUE(reported.contains((docs / name).string())) << name;
    // The far side of a move belongs to the other folder's watch.
    EXPECT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported_elsewhere, (std::set<std::string>{(elsewhere / "left.md").string(),
                                                         (elsewhere / "arriving.md").string()}));
    EXPECT_NE(other_id, id);
}

TEST_F(FolderWatchTest, AWatchedFileReportsItsOwnChangesOnly) {
    fs::path docs = folder("docs");
    write_text(docs / "watched.md", "old");
    watch({docs / "watched.md"});
    // The sibling changes first, so if it were reported, it would be in the events by the time the
    // watched file's own report has come and settled.
    write_text(docs / "sibling.md", "other");
    write_text(docs / "watched.md", "new");
    ASSERT_TRUE(wait_for_events(1));
    spin_for(settle);
    std::set<std::string> reported;
    for (const Recorded& recorded : sink_.events)
        for (const std::string& path : paths_of(recorded)) reported.insert(path);
    EXPECT_TRUE(reported.contains((docs / "watched.md").string()));
    EXPECT_FALSE(reported.contains((docs / "sibling.md").string()));
}

// --- Stopping ------------------------------------------------------------------------------------

TEST_F(FolderWatchTest, NothingArrivesAfterUnwatch) {
    // The two cases need different things to stop: a report already waiting on its timer, and
    // changes that come once the watch has gone.
    struct Case {
        const char* name;
        bool change_before_unwatch;
    };
    for (const Case& c :
         {Case{"change pending at unwatch", true}, Case{"change after unwatch", false}}) {
        SCOPED_TRACE(c.name);
        sink_.events.clear();
        // A folder for each case, so that the first case's files play no part in the second.
        fs::path docs =
            folder(std::string("docs-") + (c.change_before_unwatch ? "pending" : "after"));
        WatchId id = watch({docs});
        if (c.change_before_unwatch) {
            write_text(docs / "x.md", "x");
            // The change has reached the watch and its report is waiting for the delay.
            spin_for(delay / 3);
        }
        EXPECT_TRUE(service_->unwatch(id));
        // An id is good for one unwatch; the second call finds nothing and must say so.
        EXPECT_FALSE(service_->unwatch(id));
        write_text(docs / "y.md", "y");
        spin_for(settle);
        EXPECT_TRUE(sink_.events.empty());
    }
}

TEST_F(FolderWatchTest, TheReceiverMayUnwatchWhileBeingTold) {
    fs::path docs = folder("docs");
    WatchId id = watch({docs});
    // The callback runs inside the service's own call to emit, so the watch ends while its report
    // is still being delivered. The service must not depend on that watch once emit returns.
    sink_.on_emit = [&](const Json& payload) {
        EXPECT_TRUE(service_->unwatch(payload.at("id").get<WatchId>()));
    };
    write_text(docs / "one.md", "1");
    ASSERT_TRUE(wait_for_events(1));
    EXPECT_EQ(sink_.events[0].payload.at("id"), id);
    // A second change shows that the unwatch took effect, as the event count has to stay at 1.
    write_text(docs / "two.md", "2");
    spin_for(settle);
    EXPECT_EQ(sink_.events.size(), 1u);
}

TEST_F(FolderWatchTest, WatchesAreIndependent) {
    fs::path first = folder("first");
    fs::path second = folder("second");
    WatchId first_id = watch({first});
    WatchId second_id = watch({second});
    EXPECT_NE(first_id, second_id);
    service_->unwatch(first_id);
    // Written before the other file: were the first watch still alive, its report would make a
    // second event.
    write_text(first / "ignored.md", "x");
    write_text(second / "seen.md", "x");
    ASSERT_TRUE(wait_for_events(1));
    spin_for(settle);
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].payload.at("id"), second_id);
    EXPECT_EQ(paths_of(sink_.events[0]), std::vector<std::string>{(second / "seen.md").string()});
}

// --- Bridge commands
// ------------------------------------------------------------------------------

class FolderWatchCommandsTest : public FolderWatchTest {
protected:
    void SetUp() override {
        // The base creates the folder the tests work in; the service already exists, built with
        // the fixture. The registry comes after, as its commands are bound to that service.
        FolderWatchTest::SetUp();
        registry_ = std::make_unique<CommandRegistry>(
            std::set<std::string>{"fs.watch", "fs.unwatch"}, executor_);
        register_watch_commands(*registry_, *service_);
    }

    Result<Json> call(const std::string& name, const Json& args) {
        std::optional<Result<Json>> answer;
        registry_->dispatch(name, args,
                            [&](Result<Json> result) { answer.emplace(std::move(result)); });
        // Both commands answer at once.
        if (!answer) return fail("no answer");
        return *answer;
    }

    InlineExecutor executor_;
    std::unique_ptr<CommandRegistry> registry_;
};

TEST_F(FolderWatchCommandsTest, WatchAndUnwatchThroughTheBridge) {
    fs::path docs = folder("docs");
    struct Case {
        const char* name;
        Json paths;
    };
    // The argument takes a single string or a list, and both forms must lead to the same watch.
    // Both rounds use the same folder and file, which works because each round stops its watch and
    // clears the events.
    for (const Case& c :
         {Case{"one path", docs.string()}, Case{"a list", Json::array({docs.string()})}}) {
        SCOPED_TRACE(c.name);
        sink_.events.clear();
        // Recursive may be given as false; only true is refused, as the next test shows.
        auto id = call("fs.watch", {{"paths", c.paths}, {"delayMs", 100}, {"recursive", false}});
        ASSERT_TRUE(id.ok()) << id.error();
        ASSERT_TRUE(id.value().is_number_integer());
        drain();
        write_text(docs / "bridged.md", c.name);
        ASSERT_TRUE(wait_for_events(1));
        // The id in the event must equal the one the command answered, since that is how a caller
        // tells its watches apart.
        EXPECT_EQ(sink_.events[0].payload.at("id"), id.value());
        EXPECT_TRUE(reports(sink_.events[0], docs / "bridged.md"));

        auto stopped = call("fs.unwatch", {{"id", id.value()}});
        ASSERT_TRUE(stopped.ok()) << stopped.error();
        // Success without a value is answered as JSON null.
        EXPECT_EQ(stopped.value(), Json());
    }
}

TEST_F(FolderWatchCommandsTest, WatchesThatCannotBeMadeAreRefused) {
    fs::path docs = folder("docs");
    struct Case {
        const char* name;
        Json args;
        // Only a part of the message is compared, as the full text may hold a path that changes
        // with each run.
        std::string message_part;
    };
    // If one of two folders is missing the whole request fails, though the other could be watched.
    // An empty list is an error as well, and so is a delay of -1.
    const std::vector<Case> cases = {
        {"recursive", {{"paths", docs.string()}, {"recursive", true}}, "Recursive"},
        {"missing folder", {{"paths", (root_ / "missing").string()}}, "No such file"},
        {"one of two missing",
         {{"paths", {docs.string(), (root_ / "missing").string()}}},
         "No such file"},
        {"relative path", {{"paths", "docs"}}, "not absolute"},
        {"no paths", {{"paths", Json::array()}}, "No path"},
        {"negative delay", {{"paths", docs.string()}, {"delayMs", -1}}, "negative"},
        {"paths missing", Json::object(), "paths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = call("fs.watch", c.args);
        ASSERT_FALSE(answer.ok());
        EXPECT_NE(answer.error().find(c.message_part), std::string::npos) << answer.error();
    }
    // None of the refused watches reports anything.
    write_text(docs / "quiet.md", "x");
    spin_for(settle);
    EXPECT_TRUE(sink_.events.empty());
}

}  // namespace
}  // namespace tindra
