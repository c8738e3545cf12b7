/*
 * Drives the command registry through dispatch and checks the order of its gates: permission
 * first, then the arguments against the declared list, then the handler. The fixture counts
 * handler runs, so a refusal is proved both by its error text and by a count that stays at 0. The
 * reply goes into a local Answer, which also counts how often it was called. The list of permitted
 * operations is tested on its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "core/command_registry.hpp"
#include "core/permission_list.hpp"

namespace tindra {
namespace {

struct Answer {
    std::optional<Result<Json>> result;
    int calls = 0;
};

// The returned reply holds a reference to the answer, so the answer must outlive the last call of
// the reply. Counting calls exposes a second reply, which the stored result alone would hide by
// being overwritten.
Reply recorder(Answer& answer) {
    return [&answer](Result<Json> result) {
        answer.result.emplace(std::move(result));
        ++answer.calls;
    };
}

class CommandRegistryTest : public ::testing::Test {
protected:
    InlineExecutor executor;
    // The name unhandled is permitted but gets no handler in SetUp, the reverse of secret.
    // Together they show that a command needs both.
    CommandRegistry registry{{"echo", "unhandled", "fs.exists"}, executor};
    int runs = 0;

    void SetUp() override {
        // A false after the type marks an argument as optional; text has none and is required.
        registry.add({"echo",
                      {{"text", ArgType::String},
                       {"count", ArgType::Integer, false},
                       {"paths", ArgType::StringOrList, false},
                       {"flag", ArgType::Boolean, false}},
                      registry.in_background([this](const Json& args) -> Result<Json> {
                          ++runs;
                          return args["text"];
                      })});
        // Has a handler but is not on the permission list.
        registry.add({"secret", {}, CommandRegistry::at_once([this](const Json&) -> Result<Json> {
                          ++runs;
                          return Json("leaked");
                      })});
    }

    // The answer is a local that the reply writes to, so the reply has to come before dispatch
    // returns. The inline executor makes that hold for background handlers too.
    Answer call(const std::string& name, const Json& args) {
        Answer answer;
        registry.dispatch(name, args, recorder(answer));
        EXPECT_EQ(answer.calls, 1) << name;
        return answer;
    }
};

TEST_F(CommandRegistryTest, PermittedCommandRunsAndAnswersOnce) {
    auto answer = call("echo", {{"text", "hi"}, {"count", 2}, {"paths", {"a", "b"}}});
    ASSERT_TRUE(answer.result->ok());
    EXPECT_EQ(answer.result->value(), "hi");
    EXPECT_EQ(runs, 1);
}

TEST_F(CommandRegistryTest, OperationsOutsideThePermissionListAreRefusedByName) {
    for (const char* name : {"secret", "unknown.op", "unhandled", ""}) {
        auto answer = call(name, Json::object());
        ASSERT_FALSE(answer.result->ok()) << name;
        // A name without a handler gets the same text as one that is not permitted, so the caller
        // cannot tell them apart. The empty name is put in unchanged and leaves two spaces in a
        // row.
        EXPECT_EQ(answer.result->error(), std::string("Command ") + name + " is not allowed.");
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(CommandRegistryTest, IllFormedArgumentsNameTheArgumentAndTheCommand) {
    struct Case {
        Json args;
        const char* error;
    };
    // A null value counts as missing, and so does a name looked up in arguments that are not an
    // object. Nothing is converted: 1.5 and "1" both fail as integers. One wrong element, as in
    // ["a", 1], refuses the whole list.
    const Case cases[] = {
        {Json::object(), "Command echo is missing the argument text."},
        {{{"text", nullptr}}, "Command echo is missing the argument text."},
        {Json::array(), "Command echo is missing the argument text."},
        {{{"text", 5}}, "Command echo: the argument text must be a string."},
        {{{"text", "x"}, {"count", 1.5}}, "Command echo: the argument count must be an integer."},
        {{{"text", "x"}, {"count", "1"}}, "Command echo: the argument count must be an integer."},
        {{{"text", "x"}, {"paths", {"a", 1}}},
         "Command echo: the argument paths must be a string or a list of strings."},
        {{{"text", "x"}, {"flag", "yes"}}, "Command echo: the argument flag must be a boolean."},
    };
    for (const auto& c : cases) {
        auto answer = call("echo", c.args);
        ASSERT_FALSE(answer.result->ok()) << c.args.dump();
        EXPECT_EQ(answer.result->error(), c.error) << c.args.dump();
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(CommandRegistryTest, OptionalArgumentsMayBeLeftOut) {
    auto answer = call("echo", {{"text", "only"}});
    ASSERT_TRUE(answer.result->ok());
    EXPECT_EQ(runs, 1);
}

TEST(PermissionList, NamesTheWorkspaceCommandsAndNoDestructiveFileOperations) {
    const auto permitted = permitted_operations();
    for (const char* name : {"read_dir_tree", "read_file", "write_file", "fs.watch", "fs.unwatch",
                             "store.load", "store.save", "dialog.open", "dialog.save",
                             "opener.open_url", "process.restart"})
        EXPECT_TRUE(permitted.contains(name)) << name;
    // These must stay off the list, since a name on it becomes callable as soon as a handler is
    // registered.
    for (const char* name : {"fs.remove", "fs.rename", "fs.copy_file", "shell.execute", "test.opened"})
        EXPECT_FALSE(permitted.contains(name)) << name;
}

}  // namespace
TEST_F(CommandRegistryTest, PathArgumentWithANulIsRefusedBeforeTheHandlerRuns) {
    // The explicit length is needed: built from the bare literal, the string would end at the
    // first NUL and the test would pass a harmless name.
    const std::string hidden("victim.conf\0.md", 16);
    // The argument takes a string or a list, so the NUL must be found in both forms, also behind a
    // good first element.
    for (const Json& paths : {Json(hidden), Json::array({"a.md", hidden})}) {
        auto answer = call("echo", {{"text", "hi"}, {"paths", paths}});
        ASSERT_FALSE(answer.result->ok());
        EXPECT_EQ(answer.result->error(), nul_in_path_text("paths", "echo"));
    }
    EXPECT_EQ(runs, 0);
    // Other text may hold any character.
    EXPECT_TRUE(call("echo", {{"text", hidden}}).result->ok());
}

TEST_F(CommandRegistryTest, AHandlerThatThrowsAnswersAnErrorInsteadOfEndingTheProgram) {
    // Registering unhandled here gives the permitted name its handler. The exception leaves the
    // handler inside the background job, and its message must reach the reply as part of the
    // error.
    registry.add({"unhandled", {}, registry.in_background([](const Json&) -> Result<Json> {
                      throw std::runtime_error("read error");
                  })});
    auto answer = call("unhandled", Json::object());
    ASSERT_FALSE(answer.result->ok());
    EXPECT_NE(answer.result->error().find("read error"), std::string::npos);
}

}  // namespace tindra
