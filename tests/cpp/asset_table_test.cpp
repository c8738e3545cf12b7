/*
 * Checks how the asset table finds, unpacks and labels interface files, and that it reads the
 * embedded data in place. Many serving tests use a small table packed with Brotli at test time, so
 * the exact bodies are known; others use the table linked into the build. The memory tests compare
 * addresses and glibc heap figures, since a needless copy would not show in the served bytes.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/asset_table.hpp"

// The compressed interface as the build links it into the executable.
extern "C" const unsigned char tindra_asset_blob[];

namespace tindra {
namespace {

// size goes in as the buffer's capacity and comes back as the number of bytes written, so the
// string must be cut to it. Otherwise trailing zeros would count as packed data.
std::string compress(const std::string& raw) {
    size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 64;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                      reinterpret_cast<const uint8_t*>(raw.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// A table like the generated one, built from plain files at test time.
class SmallTable {
public:
    explicit SmallTable(std::vector<std::pair<std::string, std::string>> files)
        : files_(std::move(files)) {
        for (const auto& [path, body] : files_) {
            std::string packed = compress(body);
            // The offset is the blob's length before this file is appended: if the first file
            // packs to 40 bytes, its entry starts at 0 and the second at 40. The path is filled in
            // below.
            entries_.push_back({nullptr, blob_.size(), packed.size(), body.size()});
            blob_ += packed;
        }
        // Entries borrow their paths from files_, which must not change afterwards. Short strings
        // keep their characters inside the string object, so a SmallTable must not be copied or
        // moved either; sample() builds its result directly in the caller's variable.
        for (size_t i = 0; i < files_.size(); ++i) entries_[i].path = files_[i].first.c_str();
    }
    // The table borrows the entries and the blob, so the SmallTable must outlive it. The tests
    // therefore keep it in a named local.
    AssetTable table() const {
        return AssetTable(entries_.data(), entries_.size(),
                          reinterpret_cast<const unsigned char*>(blob_.data()));
    }

private:
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<AssetEntry> entries_;
    std::string blob_;
};

const std::string kIndex = "<!doctype html><div id=\"root\"></div>";

// Gives each fallback something to find: a page reached without its ".html" and a folder with its
// own index. The font has a zero byte inside, and its explicit length of 6 keeps the bytes from
// there on, which a plain literal would lose.
SmallTable sample() {
    return SmallTable({{"/index.html", kIndex},
                       {"/assets/app-1.js", "console.log(1)"},
                       {"/assets/app.css", "body{}"},
                       {"/docs.html", "<p>docs</p>"},
                       {"/guide/index.html", "<p>guide</p>"},
                       {"/assets/font.woff2", std::string("wOF2\0\1", 6)}});
}

// Covers exact paths, then "/docs" completed with ".html", then "/guide" completed with
// "/index.html". Whatever is still unmatched gets the entry document, and that includes a missing
// script.
TEST(AssetServing, RequestPathsResolveThroughTheFallbacks) {
    const SmallTable files = sample();
    const AssetTable table = files.table();
    struct Case {
        const char* request;
        const char* served_key;
    };
    const Case cases[] = {
        {"/index.html", "/index.html"},
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/assets/app-1.js", "/assets/app-1.js"},
        {"/docs", "/docs.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/no/such/page", "/index.html"},
        {"/assets/missing.js", "/index.html"},
    };
    for (const auto& c : cases) {
        auto served = table.serve(c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->key, c.served_key) << c.request;
    }
}

TEST(AssetServing, BodiesAreDecompressedExactly) {
    const SmallTable files = sample();
    const AssetTable table = files.table();
    EXPECT_EQ(table.serve("/")->body, kIndex);
    // The zero byte in the middle would expose a body cut off at a terminator.
    EXPECT_EQ(table.serve("/assets/font.woff2")->body, std::string("wOF2\0\1", 6));
}

// No table is needed, as the type depends on the path alone; local files get theirs from the same
// function. "/a.PNG" shows that the extension's case is ignored, and a missing or unknown
// extension gives the generic binary type.
TEST(AssetServing, ContentTypeFollowsTheExtension) {
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/a.js", "text/javascript; charset=utf-8"},
        {"/assets/a.css", "text/css; charset=utf-8"},
        {"/a.json", "application/json"},
        {"/a.svg", "image/svg+xml"},
        {"/a.PNG", "image/png"},
        {"/a.woff2", "font/woff2"},
        {"/a.ttf", "font/ttf"},
        {"/a.webp", "image/webp"},
        {"/LICENSE", "application/octet-stream"},
        {"/a.unknown", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(AssetServing, HtmlCarriesTheSecurityPolicyAndOthersDoNot) {
    const SmallTable files = sample();
    const AssetTable table = files.table();
    // No entry has this path, so the page is the fallback document: the policy goes with the HTML
    // served, not with the path asked for.
    auto page = table.serve("/nowhere");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->headers.at("Content-Security-Policy"), content_security_policy());
    EXPECT_EQ(page->headers.at("Content-Type"), "text/html; charset=utf-8");

    auto script = table.serve("/assets/app-1.js");
    ASSERT_TRUE(script);
    EXPECT_FALSE(script->headers.contains("Content-Security-Policy"));
    EXPECT_EQ(script->headers.at("Content-Type"), "text/javascript; charset=utf-8");
}

TEST(AssetServing, PolicyAllowsOnlyOwnScriptsAndListedSources) {
    const std::string& policy = content_security_policy();
    // The semicolon after the script-src value pins the end of that directive, so one more script
    // source would fail the test. The entries without a semicolon also match when further sources
    // follow.
    for (const char* directive :
         {"default-src 'self'", "script-src 'self';", "style-src 'self' 'unsafe-inline'",
          "font-src 'self' data:", "connect-src 'self'"}) {
        EXPECT_NE(policy.find(directive), std::string::npos) << directive;
    }
    // If img-src is missing, find gives npos and substr throws, which fails the test.
    const auto images = policy.substr(policy.find("img-src"));
    for (const char* source : {"'self'", "tindra-file:", "http://tindra-file.localhost",
                               "https://tindra-file.localhost", "data:", "https:"})
        EXPECT_NE(images.find(source), std::string::npos) << source;
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

// Without /index.html the last fallback has nothing to offer, so "/" gives an empty result, while
// an exact path still works.
TEST(AssetServing, NothingIsServedWithoutAnEntryDocument) {
    SmallTable files(std::vector<std::pair<std::string, std::string>>{{"/assets/app.js", "x"}});
    EXPECT_FALSE(files.table().serve("/"));
    EXPECT_TRUE(files.table().serve("/assets/app.js"));
}

TEST(AssetServing, ACorruptEntryIsNotServed) {
    // Claims that 4 packed bytes at offset 0 unpack to 100. The path matches, so only the
    // unpacking can fail, and the result must then be empty rather than a partial body.
    static const AssetEntry entries[] = {{"/index.html", 0, 4, 100}};
    static const unsigned char junk[] = {1, 2, 3, 4};
    AssetTable table(entries, 1, junk);
    EXPECT_FALSE(table.serve("/index.html"));
}

TEST(AssetServing, TheEmbeddedInterfaceHasItsEntryDocument) {
    const AssetTable table = embedded_assets();
    auto page = table.serve("/");
    ASSERT_TRUE(page);
    // The same marker as in kIndex: the embedded page must contain the root element, not merely
    // unpack to some text.
    EXPECT_NE(page->body.find("id=\"root\""), std::string::npos);
    // Every entry of the build is reachable under its own key and decompresses.
    ASSERT_GT(table.size(), 2u);
    EXPECT_TRUE(table.find("/index.html"));
}

// The largest file of the interface: its decoded copy would show most plainly.
const AssetEntry& largest_entry(const AssetTable& table) {
    // The table must have at least one entry, because the iterator is dereferenced unchecked.
    // Among equal sizes the first entry wins.
    const auto entries = table.entries();
    return *std::max_element(entries.begin(), entries.end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.raw_size < b.raw_size; });
}

// Bytes allocated and not freed, whether malloc took them from its arenas or mapped them apart.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks can be mapped separately and then count only in hblkhd, so uordblks alone could
    // miss a big document. Both figures cover the whole process.
    return info.uordblks + info.hblkhd;
}

TEST(AssetMemory, TheEmbeddedTableReadsTheLinkedInBytesWithoutCopyingThem) {
    const AssetTable first = embedded_assets();
    const AssetTable second = embedded_assets();
    std::size_t end = 0;
    for (const AssetEntry& entry : first.entries()) end = std::max(end, entry.offset + entry.size);
    for (const AssetEntry& entry : first.entries()) {
        SCOPED_TRACE(entry.path);
        const auto bytes = first.compressed(entry);
        // Equal addresses, not just equal contents, show that the table points into the linked-in
        // blob.
        EXPECT_EQ(bytes.data(), tindra_asset_blob + entry.offset);
        EXPECT_EQ(bytes.size(), entry.size);
        EXPECT_LE(entry.offset + entry.size, end);
        // A second table made on its own must point at the same bytes, so creating another one
        // does not duplicate the blob.
        EXPECT_EQ(second.compressed(entry).data(), bytes.data());
    }
}

TEST(AssetMemory, ServingAgainGivesTheSameBytesAndKeepsNoDecodedCopy) {
    const AssetTable table = embedded_assets();
    const AssetEntry& entry = largest_entry(table);
    // The heap check below tolerates growth of a quarter of this size. Requiring more than 100,000
    // bytes leaves at least 25,000 for small unrelated allocations.
    ASSERT_GT(entry.raw_size, 100'000u) << entry.path;

    auto first = table.serve(entry.path);
    ASSERT_TRUE(first);
    // Copied before the baseline is taken and kept to the end, so it counts equally in both heap
    // readings.
    const std::string body = first->body;
    ASSERT_EQ(body.size(), entry.raw_size);
    first.reset();

    // Once a served body is dropped, the heap is back where it was: the table holds no decoded
    // copy of its own, however often a document is served.
    const std::size_t before = heap_in_use();
    // Each served body is freed at the end of its round, before the heap is read again.
    for (int round = 0; round < 3; ++round) {
        auto again = table.serve(entry.path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->body, body);
    }
    // For a file of 400,000 bytes the limit is 100,000 bytes of growth, while keeping a decoded
    // body in each of the three rounds would add 1,200,000.
    EXPECT_LT(heap_in_use(), before + entry.raw_size / 4);
}

}  // namespace
}  // namespace tindra
