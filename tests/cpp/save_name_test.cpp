// The name given to a file chosen in the save dialog.

#include "core/save_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tindra {
namespace {

// A single filter with a single extension: the plain case in which a bare name can be completed.
const Json markdown = Json::array({{{"name", "MD"}, {"extensions", {"md"}}}});

// An extension is added only when the last part of the path has none and exactly one filter names
// a usable one. With several extensions in that filter the first wins, so /w/x becomes /w/x.md;
// the remaining rows expect the chosen path back unchanged.
TEST(SaveName, ANameWithoutExtensionGetsTheOnlyFiltersExtension) {
    struct Case {
        const char* name;
        std::string chosen;
        Json filters;
        std::string expected;
    };
    // Not every dot starts an extension: in /home/a/.config/notes it belongs to a folder and in
    // /w/.notes it leads the name, so both gain .md. A filter that already writes .md must not
    // lead to /w/x..md.
    const std::vector<Case> cases = {
        {"bare name", "/home/a/notes", markdown, "/home/a/notes.md"},
        {"docx filter", "/home/a/report", Json::array({{{"name", "DOCX"}, {"extensions", {"docx"}}}}),
         "/home/a/report.docx"},
        {"first of several extensions", "/w/x",
         Json::array({{{"name", "Markdown"}, {"extensions", {"md", "markdown", "txt"}}}}), "/w/x.md"},
        {"dot folder, bare name", "/home/a/.config/notes", markdown, "/home/a/.config/notes.md"},
        {"leading dot is no extension", "/w/.notes", markdown, "/w/.notes.md"},
        {"extension given with its dot", "/w/x", Json::array({{{"name", "MD"}, {"extensions", {".md"}}}}),
         "/w/x.md"},
        {"own extension kept", "/w/notes.md", markdown, "/w/notes.md"},
        {"other extension kept", "/w/notes.txt", markdown, "/w/notes.txt"},
        {"upper-case extension kept", "/w/NOTES.MD", markdown, "/w/NOTES.MD"},
        {"no filter", "/w/notes", Json::array(), "/w/notes"},
        {"filters missing", "/w/notes", Json(), "/w/notes"},
        {"two filters", "/w/notes",
         Json::array({{{"name", "MD"}, {"extensions", {"md"}}}, {{"name", "TXT"}, {"extensions", {"txt"}}}}),
         "/w/notes"},
        {"filter without extensions", "/w/notes", Json::array({{{"name", "Any"}}}), "/w/notes"},
        {"wildcard filter", "/w/notes", Json::array({{{"name", "All"}, {"extensions", {"*"}}}}), "/w/notes"},
        {"folder path", "/w/", markdown, "/w/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with_filter_extension(c.chosen, c.filters), c.expected);
    }
}

}  // namespace
}  // namespace tindra
