/*
 * Checks listing a folder as a tree of documents, reading a document and saving one, first by
 * direct calls and then through the command registry. Tests that touch the disk build their files
 * in a TempDir, make the call, and compare the result or exact error text and often what is left
 * on disk. Expected trees are written as flat path lists, which listed() produces by calling
 * read_dir_tree and flattening its nodes. Tests that change the working folder, creation mask or
 * file size limit put it back, because later tests in the same process would inherit it.
 */
#include "core/workspace_commands.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_registry.hpp"
#include "core/executor.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;

// 25 * 1024 * 1024 bytes, the largest size that can be both read and saved. The boundary tests
// step one byte around it, so it must equal the limit in the code under test.
constexpr std::size_t kLimit = 26214400;

// A scratch folder, removed with everything in it (read-only parts included) afterwards.
class TempDir {
  public:
    // On failure path_ stays empty and the test carries on with a recorded failure, since a
    // constructor cannot use the ASSERT macros.
    TempDir() {
        GError* error = nullptr;
        gchar* made = g_dir_make_tmp("tindra-ws-XXXXXX", &error);
        if (made == nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return;
        }
        // Tree paths are reported with links resolved. If the system's temporary folder is itself
        // reached through a link, comparisons with an unresolved path_ would fail. realpath
        // allocates with malloc, hence std::free here and g_free for the GLib string.
        char* real = realpath(made, nullptr);
        path_ = real;
        std::free(real);
        g_free(made);
    }
    // Errors go into a code that is not looked at, so a failed clean-up neither throws from the
    // destructor nor fails the test.
    ~TempDir() {
        std::error_code ignored;
        // The walk opens a folder when it moves on from that folder's entry. Changing the mode
        // inside the loop body therefore comes in time to let it enter a folder that a test had
        // set to mode 0.
        for (auto it = fs::recursive_directory_iterator(path_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            // Links are skipped because chmod follows them and would change the target, which may
            // lie elsewhere.
            if (!it->is_symlink(ignored) && it->is_directory(ignored))
                chmod(it->path().c_str(), 0700);
        }
        // Deleting an entry needs write access to its folder, so this has to come after the modes
        // are restored.
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    // Joins as plain text, so a trailing slash, ".." parts and bytes that are not UTF-8 reach the
    // code under test just as the test wrote them.
    std::string operator/(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

  private:
    std::string path_;
};

// Creates missing parent folders and replaces earlier content. It returns void because ASSERT_TRUE
// needs that; a failure ends this helper but not the calling test.
void put(const std::string& path, std::string_view content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Reads without read_file, so that saves are checked independently of the code under test. A file
// that cannot be opened gives "", the same as an empty one; where that matters, tests check the
// size or the folder's names as well.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// lstat does not follow a link, so a link would give its own mode. The mask drops the file type
// bits and keeps the permission, set-id and sticky bits.
mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Hidden entries are included, so a leftover temporary file shows whatever its name. The system
// lists in no fixed order, hence the sort; expected lists must be in byte order.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The tree as paths relative to its root, in tree order; folders end in "/".
void flatten_into(const Json& node, const std::string& root, std::vector<std::string>& out) {
    // A folder is added before its contents, which keeps the order of the tree. With root "/tmp/t"
    // the path "/tmp/t/sub/a.md" becomes "sub/a.md": six characters of root and one slash are cut.
    for (const Json& child : node.at("children")) {
        std::string path = child.at("path").get<std::string>();
        EXPECT_EQ(path.rfind(root + "/", 0), 0u) << path;
        std::string relative = path.substr(root.size() + 1);
        if (child.at("isDir").get<bool>()) {
            // A folder without documents below it should have been pruned, so a folder node with
            // no children is a failure wherever it appears.
            EXPECT_FALSE(child.at("children").empty()) << "empty folder kept: " << relative;
            out.push_back(relative + "/");
            // Passes on the same root, not the child's path, so that deeper entries stay relative
            // to the top.
            flatten_into(child, root, out);
        } else {
            EXPECT_TRUE(child.at("children").empty()) << relative;
            out.push_back(relative);
        }
    }
}

// Expects the listing to succeed. An error is recorded as a failure before the empty list is
// returned, otherwise it would look right to the cases that expect no entries.
std::vector<std::string> listed(const TempDir& dir) {
    auto tree = read_dir_tree(dir.path());
    EXPECT_TRUE(tree.ok()) << (tree.ok() ? "" : tree.error());
    std::vector<std::string> out;
    if (tree.ok()) flatten_into(tree.value(), dir.path(), out);
    return out;
}

// nested(3) gives "d1/d2/d3/" and nested(0) gives "". The closing slash lets the result serve both
// as a prefix for a file name and as a folder entry in a flattened listing.
std::string nested(int levels) {
    std::string path;
    for (int level = 1; level <= levels; ++level) path += "d" + std::to_string(level) + "/";
    return path;
}

// ---------------------------------------------------------------------------------------------

struct DocumentCase {
    const char* path;
    bool document;
};

TEST(WorkspaceDocumentRule, DecidesByTheLowerCasedExtensionOfTheLastComponent) {
    // The paths need not exist: the decision rests on the text. A dot that starts the name begins
    // no extension, so ".md" is refused while "..md" passes. Bytes that are not UTF-8 do no harm
    // before the extension but spoil a match inside it. Some literals are split because a hex
    // escape would swallow a following letter such as "d" as one more digit.
    const DocumentCase cases[] = {
        {"notes.md", true},
        {"notes.MD", true},
        {"Notes.Markdown", true},
        {"a.mdx", true},
        {"x.TXT", true},
        {"/home/u/docs/x.txt", true},
        {"dir.json/notes.md", true},
        {"..md", true},  // the last dot is not the first character
        {"\xff.md", true},
        {"notes.mar\xe2\x84\xaa"
         "down",
         true},  // KELVIN SIGN lower-cases to "k"
        {"README", false},
        {".md", false},
        {"dir/.md", false},
        {"notes.md.bak", false},
        {"x.json", false},
        {"x.html", false},
        {"notes.", false},
        {"notes.md/child", false},
        {"notes.m d", false},
        {"notes.\xef\xbc\xad\xef\xbc\xa4", false},  // full-width "ＭＤ" is not "md"
        {"notes.m\xff", false},
        {"", false},
        {"/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_document_path(c.path), c.document) << c.path;
}

// ---------------------------------------------------------------------------------------------

struct TreeCase {
    const char* label;
    std::vector<std::string> files;    // relative paths to create; a trailing "/" makes a folder
    std::vector<std::string> listing;  // the expected tree, flattened
};

TEST(WorkspaceTree, ListsDocumentsInTreeOrder) {
    // Names are compared in lower case. "_" (0x5f) sorts before "a" (0x61), so _x.md precedes
    // A.md; in upper case it would follow, as "A" is 0x41. For a.md.txt and a.mdx the fifth
    // character decides, "." before "x". Both spellings of the umlaut lower-case to the same
    // letter, which sorts after "z", and then "a" and "b" decide. In the left-out folders, Build
    // stays because just the lower-case name is excluded, and docs goes because nothing in it
    // remains.
    const TreeCase cases[] = {
        {"nothing to list", {"a.png", "empty/", "docs/img/a.png", "docs/sub/"}, {}},
        {"documents by extension",
         {"notes.MD", "Notes.Markdown", "x.TXT", "a.mdx", "README", "x.json", ".hidden.md",
          "old.md.bak"},
         {"a.mdx", "Notes.Markdown", "notes.MD", "x.TXT"}},
        {"left-out folders, compared case-sensitively",
         {"node_modules/a.md", ".git/a.md", "target/a.md", "dist/a.md", "build/a.md", ".next/a.md",
          ".svelte-kit/a.md", "__pycache__/a.md", "Build/a.md", "Dist/b.md",
          "docs/node_modules/c.md"},
         {"Build/", "Build/a.md", "Dist/", "Dist/b.md"}},
        {"dot entries", {".hidden/a.md", ".a.md", "sub/.b.md", "sub/.dot/c.md"}, {}},
        {"folders first, then digits, underscore, letters",
         {"b.md", "A.md", "_x.md", "10.md", "Zeta/z.md"},
         {"Zeta/", "Zeta/z.md", "10.md", "_x.md", "A.md", "b.md"}},
        {"a proper prefix comes first",
         {"a.mdx", "a.md.txt", "a.md"},
         {"a.md", "a.md.txt", "a.mdx"}},
        {"non-ASCII names are lower-cased before comparing",
         {"\xc3\x84"
          "b.md",
          "\xc3\xa4"
          "a.md",
          "z.md",
          "\xc3\x84"
          "/x.md",
          "Y/x.md"},
         {"Y/", "Y/x.md", "\xc3\x84/", "\xc3\x84/x.md", "z.md",
          "\xc3\xa4"
          "a.md",
          "\xc3\x84"
          "b.md"}},
        {"pruning keeps only folders with documents somewhere below",
         {"a/b/c/deep.md", "a/empty/", "a/pics/p.png", "x/y/"},
         {"a/", "a/b/", "a/b/c/", "a/b/c/deep.md"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const std::string& file : c.files) {
            // Folders need a case of their own because put creates a folder solely as the parent
            // of a file. An entry must not be empty, as back() reads its last character.
            if (file.back() == '/') {
                fs::create_directories(dir / file);
            } else {
                put(dir / file, "x");
            }
        }
        EXPECT_EQ(listed(dir), c.listing);
    }
}

TEST(WorkspaceTree, NodesCarryPathNameIsDirAndChildrenInThatOrder) {
    TempDir dir;
    // By name "sub" would come after "a.txt"; it is expected first because it is a folder.
    put(dir / "sub/b.md", "");
    put(dir / "a.txt", "");
    auto tree = read_dir_tree(dir.path());
    ASSERT_TRUE(tree.ok()) << tree.error();
    const std::string root = dir.path();
    const std::string name = fs::path(root).filename().string();
    // The root is pasted into the JSON text unescaped, so the temporary path must hold no quote or
    // backslash.
    const Json expected = Json::parse(
        R"({"path":")" + root + R"(","name":")" + name + R"(","isDir":true,"children":[{"path":")" +
        root + R"(/sub","name":"sub","isDir":true,"children":[{"path":")" + root +
        R"(/sub/b.md","name":"b.md","isDir":false,)" + R"("children":[]}]},{"path":")" + root +
        R"(/a.txt","name":"a.txt","isDir":false,"children":[]}]})");
    // The expected text has been parsed and is dumped again, so both sides have the same spacing
    // and a mismatch means different keys, values or order.
    EXPECT_EQ(tree.value().dump(), expected.dump());
}

TEST(WorkspaceTree, NamesEqualAfterLowerCasingKeepTheListingOrder) {
    TempDir dir;
    // Every spelling of "readme" in upper and lower case: more than a small-input sort would
    // keep in order by accident.
    std::vector<std::string> variants;
    // Six letters give 2^6 = 64 spellings, and bit n of the counter puts letter n in upper case.
    // The value 5 sets bits 0 and 2 and gives "ReAdme".
    for (unsigned bits = 0; bits < 64; ++bits) {
        std::string name = "readme";
        for (unsigned at = 0; at < name.size(); ++at)
            if (bits & (1u << at)) name[at] = static_cast<char>(name[at] - 'a' + 'A');
        variants.push_back(name + ".md");
    }
    for (const auto& name : variants) put(dir / name, "");
    put(dir / "a.md", "");
    // a.md has a different lower-cased name that sorts before all the others, so it leads the list
    // wherever the system returns it.
    std::vector<std::string> system_order = {"a.md"};
    DIR* listing = opendir(dir.path().c_str());
    ASSERT_NE(listing, nullptr);
    // Takes the raw order of the system, which the tree must keep among equal names. The filter
    // drops ".", ".." and a.md, which readdir returns too.
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (std::find(variants.begin(), variants.end(), name) != variants.end())
            system_order.push_back(name);
    }
    closedir(listing);
    EXPECT_EQ(listed(dir), system_order);
}

TEST(WorkspaceTree, ListsFilesDownToLevelThirteenAndFoldersDownToTwelve) {
    struct DepthCase {
        const char* label;
        std::vector<std::string> files;
        std::vector<std::string> listing;
    };
    // Lists each folder on the way down, as flatten_into would: chain(2) is "d1/" and "d1/d2/".
    auto chain = [](int levels) {
        std::vector<std::string> out;
        for (int level = 1; level <= levels; ++level) out.push_back(nested(level));
        return out;
    };
    // Both lists are taken by value, so calls can be nested without changing their arguments.
    auto with = [](std::vector<std::string> list, std::vector<std::string> more) {
        list.insert(list.end(), more.begin(), more.end());
        return list;
    };
    // A file directly in the root is at level 1, so deep.md inside d12 is at level 13 and is
    // listed. The folder d13 would itself be at level 13, one too deep. Its document is not seen,
    // and the twelve folders above it then hold nothing and are pruned.
    const DepthCase cases[] = {
        {"a document 13 levels down",
         {nested(12) + "deep.md"},
         with(chain(12), {nested(12) + "deep.md"})},
        {"a document 14 levels down is left out with its folders", {nested(13) + "deeper.md"}, {}},
        // A folder's files follow its sub-folders, so d2's file comes after the whole d3 chain.
        {"shallower documents keep their folders",
         {nested(13) + "deeper.md", nested(12) + "deep.md", nested(2) + "two.md"},
         with(with(chain(12), {nested(12) + "deep.md"}), {nested(2) + "two.md"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const auto& file : c.files) put(dir / file, "x");
        EXPECT_EQ(listed(dir), c.listing);
    }
}

TEST(WorkspaceTree, LeavesOutSymbolicLinksAndSpecialFiles) {
    TempDir dir;
    put(dir / "real/a.md", "A");
    put(dir / "real.md", "R");
    ASSERT_EQ(symlink("real", (dir / "folder-link").c_str()), 0);
    ASSERT_EQ(symlink("real.md", (dir / "link.md").c_str()), 0);
    ASSERT_EQ(symlink("missing.md", (dir / "dangling.md").c_str()), 0);
    // This link leads back to the root, so a walk that followed links would go round in circles.
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "real/loop").c_str()), 0);
    // Opening a pipe for reading waits for a writer, and there is none here, so code that opened
    // it would hang.
    ASSERT_EQ(mkfifo((dir / "pipe.md").c_str(), 0600), 0);
    EXPECT_EQ(listed(dir), (std::vector<std::string>{"real/", "real/a.md", "real.md"}));
}

TEST(WorkspaceTree, RootReachedThroughALinkIsTheLinksTarget) {
    TempDir dir;
    put(dir / "target/doc.md", "");
    ASSERT_EQ(symlink("target", (dir / "via").c_str()), 0);
    // In the last path the link is followed before ".." is applied: via leads to target, ".." goes
    // back to the scratch folder, and target is entered again. The reported name is that of the
    // folder, not "via".
    for (const std::string& path : {dir / "via", dir / "via/", dir / "via/../target/."}) {
        auto tree = read_dir_tree(path);
        ASSERT_TRUE(tree.ok()) << path << ": " << tree.error();
        EXPECT_EQ(tree.value()["path"], dir / "target") << path;
        EXPECT_EQ(tree.value()["name"], "target") << path;
        EXPECT_EQ(tree.value()["children"][0]["path"], dir / "target/doc.md") << path;
    }
}

TEST(WorkspaceTree, NamesThatAreNotUtf8AreRepaired) {
    TempDir dir;
    // 0xe9 is an e acute in Latin-1 but an unfinished sequence in UTF-8. The repair puts U+FFFD,
    // the bytes ef bf bd, in its place.
    const std::string bad_folder = "caf\xe9";
    // Creating the folder directly shows whether such names are possible here; put would throw
    // instead of letting the test be skipped.
    if (mkdir((dir / bad_folder).c_str(), 0755) != 0)
        GTEST_SKIP() << "file system refuses the name";
    put(dir / (bad_folder + "/a.md"), "");
    put(dir / "x\xff.md", "");
    auto tree = read_dir_tree(dir.path());
    ASSERT_TRUE(tree.ok()) << tree.error();
    const Json& children = tree.value()["children"];
    // The message dumps with the replace handler because a plain dump throws on invalid UTF-8, and
    // a failed repair would then hide the real failure.
    ASSERT_EQ(children.size(), 2u)
        << tree.value().dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string folder_path = dir / "caf\xef\xbf\xbd";
    // The name of an entry whose own name is not text is its whole repaired path.
    EXPECT_EQ(children[0]["path"], folder_path);
    EXPECT_EQ(children[0]["name"], folder_path);
    EXPECT_EQ(children[0]["children"][0]["path"], folder_path + "/a.md");
    // This file's own name is text, so it stays short even though its path runs through a repaired
    // folder.
    EXPECT_EQ(children[0]["children"][0]["name"], "a.md");
    EXPECT_EQ(children[1]["path"], dir / "x\xef\xbf\xbd.md");
    // dump throws if a string in the tree is not valid UTF-8, so this covers the nodes not
    // compared above as well.
    EXPECT_NO_THROW(tree.value().dump());
}

TEST(WorkspaceTree, ReportsOnlyTheRootsOwnFailures) {
    TempDir dir;
    put(dir / "file.md", "");
    // The system's error texts depend on the language in use, so they are fetched at run time and
    // not written out.
    const std::string no_such = g_strerror(ENOENT);
    const std::string not_dir = g_strerror(ENOTDIR);
    // A root that exists but is a file has a message of its own. The other paths cannot be
    // resolved at all and carry the system's reason; the empty path counts as not found.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir / "file.md", "Selected path is not a folder."},
        {dir / "missing", "Invalid folder: " + no_such},
        {"", "Invalid folder: " + no_such},
        {dir / "file.md/sub", "Invalid folder: " + not_dir},
    };
    for (const auto& c : cases) {
        auto tree = read_dir_tree(c.path);
        ASSERT_FALSE(tree.ok()) << c.path;
        EXPECT_EQ(tree.error(), c.error) << c.path;
    }
}

TEST(WorkspaceTree, UnreadableSubfolderIsLeftOutSilently) {
    // Permission bits do not stop root, so the locked folder would be listed and the expectation
    // would not hold.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    TempDir dir;
    put(dir / "locked/a.md", "");
    put(dir / "open/b.md", "");
    // The mode is set after the file is in place, since put could not create it in a locked
    // folder. TempDir's destructor opens the folder again for removal.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
    EXPECT_EQ(listed(dir), (std::vector<std::string>{"open/", "open/b.md"}));
}

// ---------------------------------------------------------------------------------------------

TEST(WorkspaceReadFile, ReturnsTheStoredBytesOrRefusesInvalidUtf8) {
    const std::string invalid = "Failed to read file: stream did not contain valid UTF-8";
    // Valid text must come back byte for byte, with its byte-order mark and line endings. The
    // limits are tested from both sides: f4 8f bf bf is U+10FFFF, and f4 90 80 80 is the next
    // value up. Overlong forms spell a character in more bytes than it needs, as c0 af does for
    // "/". The NUL case gives its length, because the literal would otherwise end at the first
    // NUL.
    const struct {
        const char* label;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"byte-order mark and CRLF", "\xef\xbb\xbf# Title\r\nline\r\n", true},
        {"lone CR and mixed endings", "a\rb\nc\r\n", true},
        {"embedded NUL", std::string("a\0b\0", 4), true},
        {"two-, three- and four-byte characters", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"long ASCII run with a character at the end", std::string(1000, 'a') + "\xc3\xa9", true},
        {"Latin-1 e acute", "caf\xe9", false},
        {"stray continuation byte",
         "a\x80"
         "b",
         false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"overlong four-byte", "\xf0\x80\x80\xaf", false},
        {"UTF-16 surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"truncated at the end", "ok \xe2\x82", false},
        {"invalid lead byte", "\xff", false},
        {"invalid byte after a long ASCII run", std::string(1000, 'a') + "\xfe", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // One path serves all cases; put truncates it, so nothing of a longer earlier case
        // remains.
        const std::string path = dir / "doc.md";
        put(path, c.bytes);
        auto text = read_file(path);
        // The bridge relies on the same check to hand text over as it is.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.label;
        if (c.valid) {
            ASSERT_TRUE(text.ok()) << c.label << ": " << text.error();
            EXPECT_EQ(text.value(), c.bytes) << c.label;
        } else {
            ASSERT_FALSE(text.ok()) << c.label;
            EXPECT_EQ(text.error(), invalid) << c.label;
        }
    }
}

TEST(WorkspaceReadFile, SizeLimitIsExactAtTheBoundary) {
    TempDir dir;
    const struct {
        std::size_t size;
        bool readable;
    } cases[] = {{kLimit - 1, true}, {kLimit, true}, {kLimit + 1, false}};
    for (const auto& c : cases) {
        const std::string path = dir / "big.md";
        std::string content(c.size, 'a');
        // The last byte differs from the rest, so a result that lost or misplaced it would not
        // compare equal.
        content[c.size - 1] = '\n';
        put(path, content);
        auto text = read_file(path);
        if (c.readable) {
            ASSERT_TRUE(text.ok()) << c.size << ": " << text.error();
            EXPECT_EQ(text.value().size(), c.size);
            // EXPECT_TRUE on the comparison keeps a failure from printing two strings of 25 MiB.
            EXPECT_TRUE(text.value() == content);
        } else {
            ASSERT_FALSE(text.ok()) << c.size;
            EXPECT_EQ(text.error(), "File is too large to open.");
        }
    }
}

TEST(WorkspaceReadFile, RefusesWhatIsNotADocument) {
    TempDir dir;
    put(dir / "notes.json", "{}");
    put(dir / "plain.txt", "plain");
    put(dir / "README", "readme");
    fs::create_directories(dir / "folder.md");
    ASSERT_EQ(symlink("notes.json", (dir / "json-link.md").c_str()), 0);
    ASSERT_EQ(symlink("missing.md", (dir / "dangling.md").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "pipe.md").c_str(), 0600), 0);
    const std::string no_such = g_strerror(ENOENT);
    // The cases show which refusal wins. A path that does not resolve gives the system's error,
    // something that is not a regular file comes next, even when it is named .md, and the
    // extension is judged for existing files. pipe.md must be refused without waiting for a
    // writer.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir / "missing.md", "Cannot open file: " + no_such},
        {dir / "dangling.md", "Cannot open file: " + no_such},
        {dir / "plain.txt/x.md", "Cannot open file: " + std::string(g_strerror(ENOTDIR))},
        {dir / "folder.md", "Path is not a file."},
        {dir / "pipe.md", "Path is not a file."},
        {dir / "notes.json", "Unsupported file type."},
        {dir / "README", "Unsupported file type."},
        // The target's extension counts, not the link's.
        {dir / "json-link.md", "Unsupported file type."},
    };
    for (const auto& c : cases) {
        auto text = read_file(c.path);
        ASSERT_FALSE(text.ok()) << c.path;
        EXPECT_EQ(text.error(), c.error) << c.path;
    }
}

TEST(WorkspaceReadFile, ReadsTheDocumentALinkPointsTo) {
    TempDir dir;
    put(dir / "real.md", "real");
    put(dir / "plain.txt", "plain");
    put(dir / "sub/inner.md", "inner");
    ASSERT_EQ(symlink("real.md", (dir / "link.md").c_str()), 0);
    ASSERT_EQ(symlink("plain.txt", (dir / "text-link.md").c_str()), 0);
    ASSERT_EQ(symlink("real.md", (dir / "no-extension").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir / "sub-link").c_str()), 0);
    // The link no-extension is readable because its target real.md is a document, the reverse of
    // json-link.md above.
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {dir / "link.md", "real"},        {dir / "text-link.md", "plain"},
        {dir / "no-extension", "real"},   {dir / "sub-link/inner.md", "inner"},
        {dir / "sub/../real.md", "real"},
    };
    for (const auto& c : cases) {
        auto text = read_file(c.path);
        ASSERT_TRUE(text.ok()) << c.path << ": " << text.error();
        EXPECT_EQ(text.value(), c.text) << c.path;
    }
}

TEST(WorkspaceReadFile, UnreadableFileReportsTheReadFailure) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    put(dir / "secret.md", "x");
    // Mode 0 on the file forbids reading it, but its folder can still be searched. The path
    // therefore resolves, and the failure is a read failure and not "Cannot open file".
    ASSERT_EQ(chmod((dir / "secret.md").c_str(), 0), 0);
    auto text = read_file(dir / "secret.md");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "Failed to read file: " + std::string(g_strerror(EACCES)));
}

// ---------------------------------------------------------------------------------------------

TEST(WorkspaceWriteFile, WritesContentCreatingMissingFolders) {
    TempDir dir;
    // The old content is longer than its replacement, so a save that did not shorten the file
    // would leave a tail behind.
    put(dir / "existing.md", "old content that is longer than the new one");
    // Order matters for the nested paths: the first creates a/b, and the next has to add c/d below
    // a folder that already exists.
    const struct {
        std::string path;
        std::string content;
    } cases[] = {
        {dir / "new.md", "# New\n"},
        {dir / "a/b/nested.md", "nested"},
        {dir / "a/b/c/d/e.txt", "deeper"},
        {dir / "existing.md", "short"},
        {dir / "bom.md", "\xef\xbb\xbfx\r\ny\r\n"},
        {dir / "nul.md", std::string("a\0b", 3)},
        {dir / "Upper.MARKDOWN", "upper"},
        {dir / "empty.md", ""},
    };
    for (const auto& c : cases) {
        auto written = write_file(c.path, c.content);
        ASSERT_TRUE(written.ok()) << c.path << ": " << written.error();
        EXPECT_EQ(slurp(c.path), c.content) << c.path;
        // slurp also gives "" for a missing file. file_size throws for one, so empty.md has to
        // have been created.
        EXPECT_EQ(fs::file_size(c.path), c.content.size()) << c.path;
    }
}

TEST(WorkspaceWriteFile, EmptyContentTruncatesToZeroBytes) {
    TempDir dir;
    put(dir / "doc.md", "something");
    ASSERT_TRUE(write_file(dir / "doc.md", "").ok());
    EXPECT_EQ(fs::file_size(dir / "doc.md"), 0u);
}

TEST(WorkspaceWriteFile, RelativePathIsTakenFromTheWorkingFolder) {
    TempDir dir;
    const std::string before = fs::current_path().string();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // A bare name has no folder part, so the step that creates missing folders must cope with an
    // empty parent.
    auto bare = write_file("bare.md", "bare");
    auto inner = write_file("new/inner.md", "inner");
    // The old folder is restored before any assertion on the results. A failed ASSERT leaves the
    // test at once, and later tests would run in a folder that has been deleted.
    ASSERT_EQ(chdir(before.c_str()), 0);
    ASSERT_TRUE(bare.ok()) << bare.error();
    ASSERT_TRUE(inner.ok()) << inner.error();
    EXPECT_EQ(slurp(dir / "bare.md"), "bare");
    EXPECT_EQ(slurp(dir / "new/inner.md"), "inner");
}

TEST(WorkspaceWriteFile, RefusesOtherTypesAndOversizedContentWithoutTouchingTheDisk) {
    TempDir dir;
    put(dir / "kept.md", "kept");
    const std::string too_large(kLimit + 1, 'x');
    // The content is a view, so the oversized text is not copied into each case; too_large must
    // outlive the table. The cases with a missing folder show that type and size are checked
    // before folders are created.
    const struct {
        std::string path;
        std::string_view content;
        std::string error;
    } cases[] = {
        {dir / "page.html", "<p>", "Unsupported file type."},
        {dir / "new-folder/sub/page.html", "<p>", "Unsupported file type."},
        {dir / "README", "x", "Unsupported file type."},
        {dir / ".md", "x", "Unsupported file type."},
        {dir / "kept.md", too_large, "Content is too large to save."},
        {dir / "fresh/big.md", too_large, "Content is too large to save."},
    };
    for (const auto& c : cases) {
        auto written = write_file(c.path, c.content);
        ASSERT_FALSE(written.ok()) << c.path;
        EXPECT_EQ(written.error(), c.error) << c.path;
    }
    // Neither new-folder nor fresh may exist, and no temporary file may be left.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kept.md"});
    EXPECT_EQ(slurp(dir / "kept.md"), "kept");
}

TEST(WorkspaceWriteFile, ContentOfExactlyTheLimitIsSaved) {
    TempDir dir;
    std::string content(kLimit, 'y');
    auto written = write_file(dir / "limit.md", content);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(fs::file_size(dir / "limit.md"), kLimit);
    EXPECT_TRUE(slurp(dir / "limit.md") == content);
}

TEST(WorkspaceWriteFile, ReportsFailuresAndLeavesNoTemporaryFile) {
    TempDir dir;
    put(dir / "file.md", "file");
    fs::create_directories(dir / "folder.md");
    // Two links that point at each other can never be resolved; the system reports ELOOP.
    ASSERT_EQ(symlink("loop-b.md", (dir / "loop-a.md").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.md", (dir / "loop-b.md").c_str()), 0);
    // The link's target lies in a folder that does not exist. Missing folders are created for the
    // path given, not for the one a link leads to.
    ASSERT_EQ(symlink("nowhere/doc.md", (dir / "dangling-dir.md").c_str()), 0);
    // The parent decides the first two messages. For file.md/sub/x.md the parent is missing and
    // creating it fails; for file.md/x.md the parent exists but is a file, so the failure comes
    // with the save itself.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir / "file.md/sub/x.md", "Failed to create folder: " + std::string(g_strerror(ENOTDIR))},
        {dir / "file.md/x.md", "Failed to save file: " + std::string(g_strerror(ENOTDIR))},
        {dir / "folder.md", "Failed to save file: " + std::string(g_strerror(EISDIR))},
        {dir / "loop-a.md", "Failed to save file: " + std::string(g_strerror(ELOOP))},
        {dir / "dangling-dir.md", "Failed to save file: " + std::string(g_strerror(ENOENT))},
    };
    for (const auto& c : cases) {
        auto written = write_file(c.path, "new");
        ASSERT_FALSE(written.ok()) << c.path;
        EXPECT_EQ(written.error(), c.error) << c.path;
    }
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"dangling-dir.md", "file.md", "folder.md", "loop-a.md",
                                        "loop-b.md"}));
    // The check above covers the top folder; this one makes sure that no temporary file went into
    // folder.md.
    EXPECT_TRUE(fs::is_empty(dir / "folder.md"));
    EXPECT_EQ(slurp(dir / "file.md"), "file");
}

TEST(WorkspaceWriteFile, ReadOnlyFolderOrFileRefusesTheSave) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    TempDir dir;
    put(dir / "locked/doc.md", "old");
    put(dir / "readonly.md", "old");
    ASSERT_EQ(chmod((dir / "readonly.md").c_str(), 0444), 0);
    // Locking comes after doc.md is created inside. Mode 0555 lets the folder be entered and
    // listed but allows no new entries.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
    const std::string denied = g_strerror(EACCES);
    // Renaming a new file over an old one needs write access to the folder and not to the file.
    // The refusal for readonly.md, whose folder is writable, must therefore come from the file's
    // own mode.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir / "locked/new.md", "Failed to save file: " + denied},
        {dir / "locked/sub/new.md", "Failed to create folder: " + denied},
        {dir / "readonly.md", "Failed to save file: " + denied},
    };
    for (const auto& c : cases) {
        auto written = write_file(c.path, "new");
        ASSERT_FALSE(written.ok()) << c.path;
        EXPECT_EQ(written.error(), c.error) << c.path;
    }
    EXPECT_EQ(slurp(dir / "readonly.md"), "old");
    // The document in a read-only folder is still writable itself, so it can be saved.
    ASSERT_TRUE(write_file(dir / "locked/doc.md", "new").ok());
    EXPECT_EQ(slurp(dir / "locked/doc.md"), "new");
    // No file can be added to this folder, so the save had to write into doc.md itself.
    EXPECT_EQ(names_in(dir / "locked"), std::vector<std::string>{"doc.md"});
}

TEST(WorkspaceWriteFile, ReplacesTheDocumentWhole) {
    TempDir dir;
    put(dir / "doc.md", "old version");
    // A reader that opened the document before the save keeps seeing one complete version.
    const int reader = open((dir / "doc.md").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(write_file(dir / "doc.md", "new").ok());
    char buffer[64] = {};
    // The descriptor stays with the file it opened. If the save had overwritten that file, this
    // would read "new"; it reads the old text because a different file has taken the name.
    const ssize_t got = pread(reader, buffer, sizeof buffer, 0);
    close(reader);
    // pread returns -1 on failure, which as an unsigned length would be enormous, so a failed read
    // counts as empty text.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "old version");
    EXPECT_EQ(slurp(dir / "doc.md"), "new");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc.md"});
}

// Runs fn with writes beyond `bytes` failing (EFBIG) instead of raising SIGXFSZ.
template <class Fn>
void with_file_size_limit(rlim_t bytes, Fn fn) {
    // Just the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = bytes;
    // By default this signal ends the process. It has to be ignored before the limit takes effect,
    // so that the write returns an error.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit holds for the whole process, so fn should do little besides the writes meant to
    // fail. An ASSERT that fails inside fn returns from fn alone, and the limit and signal are
    // still restored below.
    fn();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
}

TEST(WorkspaceWriteFile, FailedWriteLeavesTheOldDocumentAndNoTemporaryFile) {
    TempDir dir;
    const std::string old_content(100, 'o');
    put(dir / "doc.md", old_content);
    // 8192 bytes against a limit of 4096: the failure can come with half the content written, when
    // a partial file is most likely to be left or the old one damaged.
    const std::string content(8192, 'n');
    const std::string too_big = "Failed to save file: " + std::string(g_strerror(EFBIG));
    with_file_size_limit(4096, [&] {
        auto replaced = write_file(dir / "doc.md", content);
        auto created = write_file(dir / "new.md", content);
        ASSERT_FALSE(replaced.ok());
        EXPECT_EQ(replaced.error(), too_big);
        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.error(), too_big);
    });
    // Read after the limit is lifted. The old 100 bytes must be whole, and new.md must not exist,
    // not even empty.
    EXPECT_EQ(slurp(dir / "doc.md"), old_content);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc.md"});
}

TEST(WorkspaceWriteFile, KeepsPermissionBits) {
    TempDir dir;
    // A save that puts a new file in place of the old must carry the mode over, since the new file
    // starts with bits of its own. The modes differ for group, others and execute, so a fixed
    // default would fail in some round.
    for (mode_t mode : {0640, 0600, 0604, 0755, 0444}) {
        if (mode == 0444 && geteuid() != 0) continue;  // only root may write a read-only file
        const std::string path = dir / "doc.md";
        put(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        auto written = write_file(path, "new");
        ASSERT_TRUE(written.ok()) << std::oct << mode << ": " << written.error();
        EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
        EXPECT_EQ(slurp(path), "new");
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc.md"});
}

TEST(WorkspaceWriteFile, NewDocumentsFollowTheCreationMask) {
    TempDir dir;
    // For mask 027 a file gets 0666 & ~027 = 0640 and a folder 0777 & ~027 = 0750. A temporary
    // file made private to its owner would break the first unless its mode is set.
    for (mode_t mask : {022, 027, 077}) {
        const mode_t before = umask(mask);
        // to_string writes the mask in decimal, so 022 gives the folder new-18. Each round needs a
        // new folder, because the mode of an existing one would not change.
        const std::string path = dir / ("new-" + std::to_string(mask) + "/doc.md");
        auto written = write_file(path, "new");
        // Restored before the assertions, so that a failed one cannot leave the mask behind for
        // later tests.
        umask(before);
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(mode_of(path), 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(mode_of(fs::path(path).parent_path().string()), 0777 & ~mask) << std::oct << mask;
    }
}

TEST(WorkspaceWriteFile, WritingThroughALinkReplacesItsTargetAndKeepsTheLink) {
    TempDir dir;
    put(dir / "real/doc.md", "old");
    fs::create_directories(dir / "links");
    // Relative targets count from links/, the folder of the link, hence "../real". The order
    // matters: chain.md points to relative.md, which the first round creates, and the first three
    // rounds save to the same file one after another.
    const struct {
        std::string link;
        std::string points_to;
        std::string target;  // the file that receives the content
    } cases[] = {
        {dir / "links/relative.md", "../real/doc.md", dir / "real/doc.md"},
        {dir / "links/absolute.md", dir / "real/doc.md", dir / "real/doc.md"},
        {dir / "links/chain.md", "relative.md", dir / "real/doc.md"},
        {dir / "links/dangling.md", "../real/created.md", dir / "real/created.md"},
        {dir / "links/to-text.md", "../real/plain.txt", dir / "real/plain.txt"},
    };
    int round = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(symlink(c.points_to.c_str(), c.link.c_str()), 0) << c.link;
        // The target is replaced whole, not overwritten: a reader that has it open keeps the
        // version it opened.
        const int reader = open(c.target.c_str(), O_RDONLY);
        const std::string before = reader >= 0 ? slurp(c.target) : "";
        // The number makes each round's content different. Otherwise a save that did nothing would
        // pass in the rounds that share doc.md.
        const std::string content = "content " + std::to_string(++round);
        auto written = write_file(c.link, content);
        if (reader >= 0) {
            char buffer[64] = {};
            const ssize_t got = pread(reader, buffer, sizeof buffer, 0);
            close(reader);
            EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), before)
                << c.link;
        }
        ASSERT_TRUE(written.ok()) << c.link << ": " << written.error();
        // The link must still be a link with the same text, not a regular file holding the
        // content.
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.link;
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.points_to) << c.link;
        EXPECT_EQ(slurp(c.target), content) << c.link;
    }
    EXPECT_EQ(names_in(dir / "real"),
              (std::vector<std::string>{"created.md", "doc.md", "plain.txt"}));
}

TEST(WorkspaceWriteFile, HardLinkedDocumentIsWrittenInPlace) {
    TempDir dir;
    put(dir / "a.md", "old");
    // Both names now belong to one file. Putting a new file under one of them would separate the
    // two, and the other would keep the old text.
    ASSERT_EQ(link((dir / "a.md").c_str(), (dir / "b.md").c_str()), 0);
    ASSERT_EQ(chmod((dir / "a.md").c_str(), 0640), 0);
    ASSERT_TRUE(write_file(dir / "a.md", "new and longer").ok());
    EXPECT_EQ(slurp(dir / "a.md"), "new and longer");
    EXPECT_EQ(slurp(dir / "b.md"), "new and longer");
    // The first save lengthened the file, this one shortens it. Without truncation the result
    // would be "shortnd longer".
    ASSERT_TRUE(write_file(dir / "b.md", "short").ok());
    EXPECT_EQ(slurp(dir / "a.md"), "short");
    // A count of 2 proves that the names still share one file and not just equal content.
    EXPECT_EQ(fs::hard_link_count(dir / "a.md"), 2u);
    EXPECT_EQ(mode_of(dir / "b.md"), 0640u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.md", "b.md"}));
}

TEST(WorkspaceWriteFile, LongNamesStillGetATemporaryFile) {
    TempDir dir;
    // 250 bytes: the name itself fits, the name with a temporary prefix and suffix would not.
    std::string name;
    while (name.size() < 244) name += "\xc3\xa9";
    // The loop stops at 244 bytes, 122 characters of two bytes each, so the full name has 247.
    // Where names may have 255 bytes, 8 are left, and a temporary name cannot simply be built by
    // adding to this one.
    name += ".md";
    const std::string path = dir / name;
    put(path, "old");
    auto written = write_file(path, "new");
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(slurp(path), "new");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
}

TEST(WorkspaceWriteFile, WrittenDocumentReadsBackUnchanged) {
    TempDir dir;
    // Holds what a conversion would be likely to change: a byte-order mark, mixed line endings,
    // and characters of two and four bytes.
    const std::string content = "\xef\xbb\xbf# T\xc3\xadtulo\r\n\r\n- \xf0\x9f\x98\x80\n";
    ASSERT_TRUE(write_file(dir / "round.md", content).ok());
    auto text = read_file(dir / "round.md");
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), content);
}

// ---------------------------------------------------------------------------------------------

class WorkspaceCommands : public ::testing::Test {
  protected:
    // Dispatches and returns the one answer.
    Result<Json> call(std::string_view name, const Json& args) {
        // Starts empty, so that a missing answer can be told from a failed one.
        std::optional<Result<Json>> answer;
        int answers = 0;
        // The callback refers to locals of this method, so the answer has to arrive before
        // dispatch returns. Answers are counted because a second one would otherwise just replace
        // the first.
        registry_.dispatch(name, args, [&](Result<Json> result) {
            ++answers;
            answer.emplace(std::move(result));
        });
        EXPECT_EQ(answers, 1) << name;
        // A missing answer has already been recorded as a failure; returning an error here avoids
        // reading an empty optional.
        if (!answer) return fail("no answer");
        return std::move(*answer);
    }

    // Declared before registry_, which is constructed with it, so it is built first and destroyed
    // last.
    InlineExecutor executor_;
    CommandRegistry registry_{{"read_dir_tree", "read_file", "write_file"}, executor_};
    TempDir dir_;

    // gtest makes a new fixture object for each test, so the registration starts from a fresh
    // registry every time.
    void SetUp() override { register_workspace_commands(registry_); }
};

TEST_F(WorkspaceCommands, RegistersTheThreeCommands) {
    for (const char* name : {"read_dir_tree", "read_file", "write_file"})
        EXPECT_TRUE(registry_.has(name)) << name;
}

TEST_F(WorkspaceCommands, RefusesMissingOrIllTypedArguments) {
    const std::string doc = dir_ / "doc.md";
    // A null counts as missing, while a number or array in place of text is ill-typed. The
    // expected messages come from the shared text functions, so the cases fix which argument,
    // command and type are named and not the wording.
    const struct {
        const char* command;
        Json args;
        std::string error;
    } cases[] = {
        {"write_file", {{"path", doc}}, missing_argument_text("content", "write_file")},
        {"write_file",
         {{"path", doc}, {"content", nullptr}},
         missing_argument_text("content", "write_file")},
        {"write_file", {{"content", "x"}}, missing_argument_text("path", "write_file")},
        {"write_file",
         {{"path", doc}, {"content", 5}},
         ill_typed_argument_text("content", "write_file", ArgType::String)},
        {"read_file", Json::object(), missing_argument_text("path", "read_file")},
        {"read_file", {{"path", 5}}, ill_typed_argument_text("path", "read_file", ArgType::String)},
        {"read_dir_tree",
         {{"path", Json::array({"a"})}},
         ill_typed_argument_text("path", "read_dir_tree", ArgType::String)},
    };
    for (const auto& c : cases) {
        auto answer = call(c.command, c.args);
        ASSERT_FALSE(answer.ok()) << c.command << " " << c.args.dump();
        EXPECT_EQ(answer.error(), c.error);
    }
    // The write_file cases that name doc must have been refused before anything was written.
    EXPECT_FALSE(fs::exists(doc));
}

TEST_F(WorkspaceCommands, AnswersWithTheCommandsResults) {
    const std::string doc = dir_ / "sub/doc.md";
    // The folder sub does not exist yet, so this also creates it. The calls below read what this
    // one saved.
    auto written = call("write_file", {{"path", doc}, {"content", "# Hi\r\n"}});
    ASSERT_TRUE(written.ok()) << written.error();
    // A save has nothing to return, so success is a JSON null.
    EXPECT_TRUE(written.value().is_null());

    auto text = call("read_file", {{"path", doc}});
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), Json("# Hi\r\n"));

    auto tree = call("read_dir_tree", {{"path", dir_.path()}});
    ASSERT_TRUE(tree.ok()) << tree.error();
    EXPECT_EQ(tree.value()["path"], dir_.path());
    // The first child of the root is sub, and the first child of sub is the saved document.
    EXPECT_EQ(tree.value()["children"][0]["children"][0]["path"], doc);

    // Errors of the commands themselves must come through the registry with their text unchanged,
    // just as from a direct call.
    auto refused = call("read_file", {{"path", dir_ / "missing.md"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Cannot open file: " + std::string(g_strerror(ENOENT)));

    auto wrong_type = call("write_file", {{"path", dir_ / "x.html"}, {"content", ""}});
    ASSERT_FALSE(wrong_type.ok());
    EXPECT_EQ(wrong_type.error(), "Unsupported file type.");
}

}  // namespace
}  // namespace tindra
