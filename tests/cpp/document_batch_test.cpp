/*
 * Checks the reading of many documents in one call, both directly through read_documents and
 * through the fs.read_documents command. The answer is a list in the order of the paths, and the
 * kind of each entry tells the outcome: a string is the text, false a document that the filter
 * left out, an object with error a failed read, and null a document not sent because the byte
 * budget was spent. The filters are a required text or a compiled expression. The tests work on
 * real files in a temporary folder that disappears with its Scratch object.
 */
#include "core/document_batch.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/command_registry.hpp"
#include "core/executor.hpp"
#include "core/permission_list.hpp"
#include "core/workspace_commands.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;

// Owns a temporary folder for the length of one test. The other members build paths by joining
// text, so a relative name must not begin with a slash.
class Scratch {
  public:
    Scratch() {
        gchar* made = g_dir_make_tmp("tindra-batch-XXXXXX", nullptr);
        // The resolved path has no symbolic links in it, so the only link a test meets is one it
        // made itself. The two strings come from different allocators: realpath's goes to free,
        // GLib's to g_free.
        char* real = realpath(made, nullptr);
        path_ = real;
        std::free(real);
        g_free(made);
    }
    ~Scratch() {
        // With an error code remove_all reports a failed removal there and does not throw, which
        // in a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }
    std::string put(std::string_view relative, const std::string& bytes) const {
        const std::string path = *this / relative;
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before the path is returned. Binary mode keeps the line ends as
        // given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

  private:
    std::string path_;
};

Json error_of(const std::string& text) { return Json{{"error", text}}; }

TEST(DocumentBatch, AnswersEachPathAsReadFileWouldInOrder) {
    Scratch dir;
    const std::string crlf = dir.put("a.md", "# A\r\nline\r\n");
    const std::string nested = dir.put("sub/deep/b.txt", "caf\xc3\xa9\n");
    // In UTF-8 the byte e9 opens a three-byte sequence, and the newline after it cannot continue
    // one, so this text is invalid.
    const std::string latin1 = dir.put("latin.md", "caf\xe9\n");
    const std::string other = dir.put("data.json", "{}");
    dir.put("real.md", "linked\n");
    const std::string link = dir / "link.md";
    ASSERT_EQ(symlink((dir / "real.md").c_str(), link.c_str()), 0);
    const std::string missing = dir / "missing.md";
    const std::string folder = dir / "sub";
    const std::string pipe = dir / "pipe.md";
    // A plain open of a pipe for reading blocks until a writer comes, and there is none here. A
    // reader that did so would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string big = dir.put("big.md", "");
    // Truncating upwards sets the size without writing the bytes, one byte past the limit.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kMaxDocumentBytes + 1)), 0);
    const std::string folder_md = dir / "folder.md";
    // A folder with a document's extension: the name alone must not make it pass as a file.
    fs::create_directories(folder_md);
    const std::vector<std::string> paths = {crlf,    nested, latin1, other,         link,
                                            missing, folder, pipe,   big,           folder_md,
                                            "relative.md"};

    const Json answers = read_documents(paths, std::nullopt);

    // The sizes must agree before the entries are indexed below. A failed document keeps its
    // place, so entry i belongs to path i.
    ASSERT_EQ(answers.size(), paths.size());
    EXPECT_EQ(answers[0], Json("# A\r\nline\r\n"));
    EXPECT_EQ(answers[1], Json("caf\xc3\xa9\n"));
    EXPECT_EQ(answers[4], Json("linked\n"));
    // Every refusal carries the single read's own text, so the page treats both alike.
    for (std::size_t i : {2u, 3u, 5u, 6u, 7u, 8u, 9u})
        EXPECT_EQ(answers[i], error_of(read_file(paths[i]).error())) << paths[i];
    EXPECT_EQ(answers[2], error_of("Failed to read file: stream did not contain valid UTF-8"));
    EXPECT_EQ(answers[7], error_of("Path is not a file."));
    EXPECT_EQ(answers[8], error_of("File is too large to open."));
    // The relative path is left out of the comparison with read_file above and has its text
    // spelled out here.
    EXPECT_EQ(answers[10], error_of("The path must be absolute: relative.md"));
}

TEST(DocumentBatch, LeavesOutDocumentsWithoutTheRequiredText) {
    Scratch dir;
    const std::vector<std::string> paths = {
        dir.put("upper.md", "Say HELLO there\n"),
        dir.put("exact.md", "say hello\n"),
        dir.put("none.md", "nothing here\n"),
        dir.put("accent.md", "h\xc3\xa9llo\n"),
        dir.put("split.md", "hel\nlo\n"),
    };
    struct Case {
        RequiredText needle;
        std::vector<Json> expected;
    };
    // False stands for a document that was read but does not contain the text, which sets it apart
    // from an error.
    const Json f = false;
    // The text is compared with the whole document, line ends included: "llo\n" is found in "say
    // hello\n" but not in "hel\nlo\n", where a newline splits the letters. An empty text is
    // contained in every document. With case ignored, "RE\n" matches the ends of "there\n" and
    // "here\n".
    const Case cases[] = {
        {{"hello", true}, {"Say HELLO there\n", "say hello\n", f, f, f}},
        {{"hello", false}, {f, "say hello\n", f, f, f}},
        {{"llo\n", false}, {f, "say hello\n", f, "h\xc3\xa9llo\n", f}},
        {{"", false}, {"Say HELLO there\n", "say hello\n", "nothing here\n", "h\xc3\xa9llo\n",
                       "hel\nlo\n"}},
        {{"RE\n", true}, {"Say HELLO there\n", f, "nothing here\n", f, f}},
    };
    for (const Case& c : cases) {
        const Json answers = read_documents(paths, c.needle);
        ASSERT_EQ(answers.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(answers[i], c.expected[i]) << c.needle.text << " in " << paths[i];
    }
}

// The expression is the page's own language, with its quirks: the engine is the page's.
TEST(DocumentBatch, SendsOnlyDocumentsTheExpressionMatches) {
    Scratch dir;
    const std::vector<std::string> paths{
        dir.put("upper.md", "QUASAR here\n"),
        dir.put("lower.md", "a quasar\n"),
        dir.put("none.md", "nothing\n"),
        dir.put("accent.md", "\xc3\xa9toile\n"),
        dir.put("lines.md", "first\nsecond line\n"),
    };
    const Json f = false;
    const Json upper = "QUASAR here\n", lower = "a quasar\n", none = "nothing\n";
    const Json accent = "\xc3\xa9toile\n", lines = "first\nsecond line\n";
    // In "^.toile$" the dot must take the whole é, which is two bytes in UTF-8 but one UTF-16
    // unit, so matching on bytes would fail this row. In the last row only the first two letters
    // may be upper case, so "QUASAR" fails at its A.
    const struct {
        std::string source, flags;
        std::vector<Json> expected;
    } cases[] = {
        {"quasar|QUASAR", "m", {upper, lower, f, f, f}},
        {"QUASAR", "im", {upper, lower, f, f, f}},
        // A line's own start and end, as the page tests each line.
        {"^second", "m", {f, f, f, f, lines}},
        {"line$", "m", {f, f, f, f, lines}},
        // Without the Unicode flag \w is ASCII only; . is one UTF-16 unit.
        {"^\\w", "m", {upper, lower, none, f, lines}},
        {"^.toile$", "m", {f, f, f, accent, f}},
        {"[Qq][Uu]asar", "", {f, lower, f, f, f}},
    };
    for (const auto& c : cases) {
        auto filter = ExpressionFilter::compile(c.source, c.flags);
        ASSERT_TRUE(filter.has_value()) << c.source;
        // The filter is passed as a plain pointer into the optional, which therefore has to live
        // until the call returns.
        const Json answers = read_documents(paths, std::nullopt, &*filter);
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(answers[i], c.expected[i]) << "/" << c.source << "/" << c.flags << " in " << paths[i];
    }
}

TEST(DocumentBatch, AnExpressionThatDoesNotCompileFiltersNothing) {
    // In turn: a group left open, an unknown flag, a range that runs backwards, and a closing
    // bracket without an opening one. Compile answers these with an empty optional.
    for (const auto& [source, flags] : std::vector<std::pair<std::string, std::string>>{
             {"(unclosed", ""}, {"a", "zz"}, {"[b-a]", ""}, {"a)", "g"}})
        EXPECT_FALSE(ExpressionFilter::compile(source, flags).has_value()) << source << " " << flags;

    // Through the command, such a pattern leaves every document to the page.
    Scratch dir;
    const std::string path = dir.put("a.md", "text\n");
    InlineExecutor executor;
    CommandRegistry registry{permitted_operations(), executor};
    register_document_batch(registry);
    std::optional<Result<Json>> answer;
    registry.dispatch("fs.read_documents", {{"paths", {path}}, {"pattern", "(unclosed"}, {"flags", "m"}},
                      [&](Result<Json> result) { answer.emplace(std::move(result)); });
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(answer->value(), Json::array({"text\n"}));
    // The counterpart: this pattern compiles and does not match, so the document is left out with
    // false. That shows the text above was sent because the pattern was dropped, not because the
    // command ignores patterns.
    registry.dispatch("fs.read_documents", {{"paths", {path}}, {"pattern", "nothing"}, {"flags", "m"}},
                      [&](Result<Json> result) { answer.emplace(std::move(result)); });
    EXPECT_EQ(answer->value(), Json::array({false}));
}

TEST(DocumentBatch, FoldsOnlyAsciiLetters) {
    // The characters @ (40 hex) and ` (60 hex) differ only by 20 hex, as A and a do, so folding by
    // flipping that bit without checking for a letter would match them. The second bytes of É and
    // é, 89 and a9, differ by the same bit. In "aaab" the match starts at the second a, so the
    // search must step back after a partial match.
    const struct {
        std::string_view haystack;
        std::string needle;
        bool found;
    } cases[] = {
        {"abcABC", "cab", true},         {"xyz", "XYZ", true},
        {"a_b", "A_B", true},            {"a@b", "A`B", false},  // @ and ` differ by case bit
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\xa9", false},     // É is not é
        {"short", "shorter", false},     {"aaab", "AAB", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contains_text(c.haystack, {c.needle, true}), c.found)
            << c.haystack << " / " << c.needle;
}

TEST(DocumentBatch, StopsAtTheByteBudgetAndAlwaysSendsTheFirstDocument) {
    Scratch dir;
    const std::string big(600, 'x');
    const std::vector<std::string> paths = {
        dir.put("1.md", big), dir.put("2.md", big), dir.put("3.md", "small"),
        dir.put("4.md", "also small"),
    };
    // The first document alone is larger than the budget and still goes out.
    Json answers = read_documents(paths, std::nullopt, nullptr, 500);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], Json(big));
    // The first document took 600 bytes of a budget of 500, so nothing follows it, not even the 5
    // bytes of "small". Null tells the caller that the document was not sent, which differs from
    // false.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(answers[i].is_null()) << i;

    // Here 5 and 10 bytes fit, and 600 more would make 615, so the third is held back. The
    // first-document exception no longer applies to it.
    answers = read_documents({paths[2], paths[3], paths[0]}, std::nullopt, nullptr, 500);
    EXPECT_EQ(answers[0], Json("small"));
    EXPECT_EQ(answers[1], Json("also small"));
    EXPECT_TRUE(answers[2].is_null());

    // Left-out and failed documents cost nothing.
    answers = read_documents({paths[0], dir / "gone.md", paths[1]}, RequiredText{"y", false}, nullptr, 500);
    EXPECT_EQ(answers[0], Json(false));
    EXPECT_TRUE(answers[1].contains("error"));
    // Had the first document's 600 bytes been counted, this entry would be null instead of false.
    EXPECT_EQ(answers[2], Json(false));
}

// Runs the command as a caller would, with the real permission list and the handler registered for
// each test.
class DocumentBatchCommand : public ::testing::Test {
  protected:
    Result<Json> call(const Json& args) {
        std::optional<Result<Json>> answer;
        registry_.dispatch("fs.read_documents", args,
                           [&](Result<Json> result) { answer.emplace(std::move(result)); });
        // A handler that never replies becomes an ordinary error here, so the test fails on it and
        // does not read an empty optional.
        if (!answer) return fail("no answer");
        return std::move(*answer);
    }
    // The registry is built with the executor, so the executor has to be declared first; members
    // are built in this order and destroyed in reverse.
    InlineExecutor executor_;
    CommandRegistry registry_{permitted_operations(), executor_};
    Scratch dir_;
    void SetUp() override { register_document_batch(registry_); }
};

TEST_F(DocumentBatchCommand, IsPermittedAndAnswersThroughTheRegistry) {
    const std::string doc = dir_.put("doc.md", "Hello\n");
    // Case counts unless ignoreCase is true: "HELLO" leaves out "Hello\n" without it. A null for
    // an optional argument means the same as leaving it out, and an empty list of paths is a valid
    // request with an empty answer.
    const struct {
        Json args;
        Json expected;
    } cases[] = {
        {{{"paths", {doc}}}, Json::array({"Hello\n"})},
        {{{"paths", {doc}}, {"contains", "HELLO"}}, Json::array({false})},
        {{{"paths", {doc}}, {"contains", "HELLO"}, {"ignoreCase", true}}, Json::array({"Hello\n"})},
        {{{"paths", {doc}}, {"contains", nullptr}, {"ignoreCase", nullptr}},
         Json::array({"Hello\n"})},
        {{{"paths", Json::array()}}, Json::array()},
    };
    for (const auto& c : cases) {
        auto answer = call(c.args);
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), c.expected) << c.args.dump();
    }
}

TEST_F(DocumentBatchCommand, RefusesIllFormedArguments) {
    // A single string is not taken as a list of one. The last path needs its explicit length of 6,
    // or it would end before the NUL and be read as "/a".
    const struct {
        Json args;
        std::string error;
    } cases[] = {
        {Json::object(), missing_argument_text("paths", "fs.read_documents")},
        {{{"paths", "/a.md"}},
         ill_typed_argument_text("paths", "fs.read_documents", ArgType::StringList)},
        {{{"paths", {"/a.md", 3}}},
         ill_typed_argument_text("paths", "fs.read_documents", ArgType::StringList)},
        {{{"paths", {"/a.md"}}, {"ignoreCase", "yes"}},
         ill_typed_argument_text("ignoreCase", "fs.read_documents", ArgType::Boolean)},
        {{{"paths", {std::string("/a\0.md", 6)}}}, nul_in_path_text("paths", "fs.read_documents")},
    };
    for (const auto& c : cases) {
        auto answer = call(c.args);
        ASSERT_FALSE(answer.ok()) << c.args.dump();
        EXPECT_EQ(answer.error(), c.error);
    }
}

}  // namespace
}  // namespace tindra
