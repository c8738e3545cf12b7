// Files handed over by the system wait in the host until the page drains them.

#include "core/opened_files.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/permission_list.hpp"

namespace tindra {
namespace {

// Keeps the event names and drops the payloads, since the tests ask only how often and with which
// event the page was told.
class CountingSink final : public EventSink {
public:
    void emit(const std::string& event, const Json& payload) override { events.push_back(event); }
    std::vector<std::string> events;
};

class OpenedFilesTest : public ::testing::Test {
protected:
    OpenedFilesTest() { register_opened_files_commands(registry_, files_); }

    // The page's drain, through the registry as the page calls it.
    Json drain() {
        // The callback refers to this local, so the answer has to arrive before dispatch returns;
        // the main context is not spun here.
        std::optional<Result<Json>> answer;
        registry_.dispatch("app.opened_files", Json::object(), [&](Result<Json> r) { answer = std::move(r); });
        EXPECT_TRUE(answer && answer->ok()) << (answer ? answer->error() : "no answer");
        return answer && answer->ok() ? answer->value() : Json();
    }

    // Order matters: files_ is built from sink_ and registry_ from executor_, and the constructor
    // body then needs both.
    CountingSink sink_;
    OpenedFiles files_{sink_};
    InlineExecutor executor_;
    CommandRegistry registry_{permitted_operations(), executor_};
};

TEST_F(OpenedFilesTest, FilesWaitInOrderUntilThePageTakesThemOnce) {
    files_.hand_over({"/notes/a.md", "/notes/b.md"});
    files_.hand_over({"/pictures/c.png"});
    // Both hand-overs come out as one flat list, oldest first. The second drain gives an empty
    // array, not null.
    EXPECT_EQ(drain(), Json::array({"/notes/a.md", "/notes/b.md", "/pictures/c.png"}));
    EXPECT_EQ(drain(), Json::array());
}

TEST_F(OpenedFilesTest, EveryHandOverWithFilesTellsThePageAndAnEmptyOneDoesNot) {
    files_.hand_over({});
    EXPECT_TRUE(sink_.events.empty());
    files_.hand_over({"/a.md"});
    files_.hand_over({"/b.md"});
    // Two events although nothing was drained in between: a hand-over is announced even while
    // earlier files still wait.
    EXPECT_EQ(sink_.events, (std::vector<std::string>{kOpenFilesEvent, kOpenFilesEvent}));
}

}  // namespace
}  // namespace tindra
