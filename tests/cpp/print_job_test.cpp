/*
 * Checks the parts of printing that need neither a window nor a printer: the file name derived
 * from a title, the content policy of the printed page, the arguments of the print command and the
 * room for the running lines. The tests share no fixture or state. The command test dispatches
 * through a registry with the permitted operations, but puts a counting handler in place of real
 * printing, so it can tell a refused call from one that ran.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/command_registry.hpp"
#include "core/permission_list.hpp"
#include "core/print_job.hpp"

namespace tindra {
namespace {

TEST(PrintJob, TheProposedFileNameIsTheTitleWithoutItsExtension) {
    struct Case {
        const char* title;
        const char* name;
    };
    // Only the last extension goes, and a single leading dot doesn't start one. Slashes,
    // backslashes and line breaks become underscores. "..md" loses ".md", and the "." that remains
    // is no usable name, hence "document".
    for (const Case& c : std::initializer_list<Case>{
             {"notes.md", "notes"},
             {"Untitled", "Untitled"},
             {".notes", ".notes"},
             {"archive.tar.gz", "archive.tar"},
             {"a/b\\c.md", "a_b_c"},
             {"line\nbreak.md", "line_break"},
             {"", "document"},
             {".", "document"},
             {"..md", "document"},
         }) {
        EXPECT_EQ(print_file_basename(c.title), c.name) << c.title;
    }
}

TEST(PrintJob, ThePrintingViewRunsNoScriptAndLoadsNothingFromOutside) {
    const std::string policy(kPrintPagePolicy);
    EXPECT_TRUE(policy.starts_with("default-src 'none';")) << policy;
    // Fetch directives that are left out fall back to default-src, which is 'none', so it is
    // enough that none of these texts appears.
    for (const char* opened : {"script-src", "connect-src", "frame-src", "http", "'self'", "*"}) {
        EXPECT_EQ(policy.find(opened), std::string::npos) << opened;
    }
    EXPECT_NE(policy.find("img-src data:"), std::string::npos);
}

TEST(PrintJob, ThePageMayAskToPrintWithTheDocumentAndItsTitle) {
    InlineExecutor executor;
    CommandRegistry registry(permitted_operations(), executor);
    int runs = 0;
    registry.add({std::string(kPrintCommand), print_command_args(),
                  CommandRegistry::at_once([&runs](const Json&) -> Result<Json> {
                      ++runs;
                      return Json(true);
                  })});
    std::optional<Result<Json>> answer;
    auto record = [&answer](Result<Json> result) { answer.emplace(std::move(result)); };

    registry.dispatch(kPrintCommand, {{"html", "<p>x</p>"}, {"title", "a.md"}, {"subtitle", "Jan 2, 2026"}}, record);
    ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error() : "no answer");
    EXPECT_EQ(runs, 1);

    registry.dispatch(kPrintCommand, {{"html", "<p>x</p>"}}, record);
    ASSERT_TRUE(answer && !answer->ok());
    EXPECT_EQ(answer->error(), missing_argument_text("title", kPrintCommand));
    registry.dispatch(kPrintCommand, {{"html", "<p>x</p>"}, {"title", "a.md"}}, record);
    ASSERT_TRUE(answer && !answer->ok());
    EXPECT_EQ(answer->error(), missing_argument_text("subtitle", kPrintCommand));
    registry.dispatch(kPrintCommand, {{"html", 3}, {"title", "a.md"}, {"subtitle", ""}}, record);
    ASSERT_TRUE(answer && !answer->ok());
    EXPECT_EQ(answer->error(), ill_typed_argument_text("html", kPrintCommand, ArgType::String));
    // Still 1: the three refused calls never reached the handler.
    EXPECT_EQ(runs, 1);
}

TEST(PrintJob, TheRunningLinesSitInsideTheMarginsTheDocumentLeavesFree) {
    const PrintedPageLayout& page = kPrintedPage;
    // The header starts 12 inside the top margin and the footer ends 14 inside the bottom one;
    // both must also stay clear of the paper's edge.
    EXPECT_DOUBLE_EQ(page.top - page.header_top, 12);
    EXPECT_DOUBLE_EQ(page.bottom - page.footer_bottom, 14);
    EXPECT_GT(page.header_top, 0);
    EXPECT_GT(page.footer_bottom, 0);
}

}  // namespace
}  // namespace tindra
