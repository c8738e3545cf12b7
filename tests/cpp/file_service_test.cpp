/*
 * Runs the file commands through the registry against real files in a temporary folder. A call
 * passes the permission list and the argument checks before it reaches the file service, and its
 * result comes back through the reply. The tests cover a write followed by a read, and the
 * failures that must arrive as errors: a folder, a missing file and bytes that are not text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/command_registry.hpp"
#include "core/file_service.hpp"
#include "core/permission_list.hpp"

namespace tindra {
namespace {

class FileServiceTest : public ::testing::Test {
protected:
    InlineExecutor executor;
    CommandRegistry registry{permitted_operations(), executor};
    FileService files;
    std::filesystem::path root;

    void SetUp() override {
        // The array must be writable, since mkdtemp replaces the six X in place; afterwards it
        // holds the path of the new folder.
        char pattern[] = "/tmp/tindra-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        files.register_commands(registry);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The inline executor lets the reply run before dispatch returns, while the locals it writes
    // to still exist. A missing reply and a second one both fail the count.
    Result<Json> call(const std::string& name, const Json& args) {
        std::optional<Result<Json>> answer;
        int calls = 0;
        registry.dispatch(name, args, [&](Result<Json> result) {
            answer.emplace(std::move(result));
            ++calls;
        });
        EXPECT_EQ(calls, 1) << name;
        return std::move(*answer);
    }
};

// A folder opens for reading like a file, and only the first read fails: that failure must come
// back as an error, not end the program.
TEST_F(FileServiceTest, ReadingAFolderAnswersAnError) {
    std::filesystem::create_directory(root / "notes");
    for (const char* command : {"fs.read_text_file", "fs.read_file"}) {
        auto answer = call(command, {{"path", (root / "notes").string()}});
        ASSERT_FALSE(answer.ok()) << command;
        EXPECT_NE(answer.error().find("Failed to read"), std::string::npos) << answer.error();
    }
}

TEST_F(FileServiceTest, TextRoundTripsAndMissingFilesAndBadTextFail) {
    const auto path = (root / "a.md").string();
    ASSERT_TRUE(call("fs.write_text_file", {{"path", path}, {"text", "# Ä\n"}}).ok());
    auto read = call("fs.read_text_file", {{"path", path}});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), "# Ä\n");

    EXPECT_FALSE(call("fs.read_text_file", {{"path", (root / "none.md").string()}}).ok());
    // The byte ff occurs nowhere in valid UTF-8, so decoding fails at the first byte. The error
    // must name that cause, not just report a failed read.
    std::ofstream((root / "bad.md").string(), std::ios::binary) << "\xff\xfe";
    auto bad = call("fs.read_text_file", {{"path", (root / "bad.md").string()}});
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("not valid UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace tindra
