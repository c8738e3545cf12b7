// Update signatures: only a file signed by the configured key, with its trusted comment intact,
// passes; every other signature or key text is refused.

#include <glib.h>
#include <gtest/gtest.h>

#include "core/minisign.hpp"
#include "update_fixtures.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;
using test::SigningKey;

// Holds one file in a folder of its own. The destructor finds that folder through path, so path
// must keep pointing at the file.
struct TempFile {
    fs::path path;
    explicit TempFile(const std::string& bytes) {
        // GLib fills in the XXXXXX and returns a string the caller owns, so it is freed once path
        // has its own copy.
        gchar* made = g_dir_make_tmp("tindra-sig-XXXXXX", nullptr);
        path = fs::path(made) / "update.tar.gz";
        g_free(made);
        test::write_bytes(path, bytes);
    }
    ~TempFile() { fs::remove_all(path.parent_path()); }
};

// Changes one character of a line of a signature file.
std::string alter_line(std::string file, std::size_t line_index) {
    // Each round moves to the character after the next newline, so line_index 2 ends at the start
    // of the third line. The file needs at least line_index newlines: a failed find gives npos,
    // and npos + 1 wraps to 0.
    std::size_t at = 0;
    for (std::size_t i = 0; i < line_index; ++i) at = file.find('\n', at) + 1;
    // A trusted comment line begins with the 17 characters "trusted comment: ", so offset 20 falls
    // in the comment's own text and leaves the prefix whole.
    const std::size_t position = at + (line_index == 2 ? 20 : 12);
    // Swapping in A, or B where an A stands, guarantees a change and keeps the line within the
    // Base64 alphabet.
    file[position] = file[position] == 'A' ? 'B' : 'A';
    return file;
}

TEST(UpdateSignature, OnlyAGoodSignatureOfTheConfiguredKeyIsAccepted) {
    const SigningKey key;
    const SigningKey other;
    const std::string content = "the new program, version 1.0.1";
    const TempFile file(content);
    const auto public_key = parse_minisign_public_key(key.public_key_text());
    ASSERT_TRUE(public_key) << public_key.error();

    struct Case {
        const char* name;
        std::string signature;
        std::string file_content;
        bool accepted;
    };
    // The signatures made here all cover content. A case spoils either the signature text or the
    // bytes later written to the file, so a refusal can be traced to that one change.
    const std::vector<Case> cases = {
        {"good, prehashed", test::base64(key.signature_file(content, true)), content, true},
        {"good, legacy", test::base64(key.signature_file(content, false)), content, true},
        {"good, given as the file's own text", key.signature_file(content, true), content, true},
        {"made with another key", test::base64(other.signature_file(content, true)), content, false},
        {"good signature naming another key id",
         test::base64(key.signature_file(content, true, "timestamp:1700000000", other.key_id)), content, false},
        {"altered file", test::base64(key.signature_file(content, true)), content + "!", false},
        {"altered file, legacy", test::base64(key.signature_file(content, false)), "X" + content, false},
        {"altered trusted comment", test::base64(alter_line(key.signature_file(content, true), 2)), content, false},
        {"altered signature line", test::base64(alter_line(key.signature_file(content, true), 1)), content, false},
        {"not Base64", "%%% not a signature %%%", content, false},
        {"empty", "", content, false},
        {"only two lines", test::base64("untrusted comment: x\nRWQAAAA=\n"), content, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten for each case, because the altered-file cases would otherwise
        // leave their bytes behind for the cases after them.
        test::write_bytes(file.path, c.file_content);
        EXPECT_EQ(static_cast<bool>(verify_minisign(public_key.value(), c.signature, file.path)), c.accepted);
    }
}

TEST(UpdateSignature, MalformedKeyTextsAreRefused) {
    const SigningKey key;
    const std::string good = key.public_key_text();
    // Fixes the length of the good text, so that the cut to 100 characters below is sure to lose
    // 52 of them.
    ASSERT_EQ(good.size(), 152u);
    EXPECT_TRUE(parse_minisign_public_key(good));
    // The fourth text is well-formed Base64 inside and out, but its key decodes to six bytes where
    // a minisign key has 42. The last one has no key line at all.
    for (const std::string& text :
         {std::string(), std::string("not base64 at all!"), good.substr(0, 100),
          test::base64("untrusted comment: key\n" + test::base64("Ed1234") + "\n"),
          test::base64("untrusted comment: only a comment\n")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_minisign_public_key(text));
    }
}

}  // namespace
}  // namespace tindra
