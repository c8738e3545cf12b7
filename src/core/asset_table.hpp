#pragma once
// The user interface, compressed into the executable: a read-only map from request path to the
// Brotli-compressed bytes of one file, served with its content type (and the page's security
// policy on HTML).

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tindra {

struct AssetEntry {
    const char* path;  // "/index.html", "/assets/index-1a2b.js"
    std::size_t offset;
    std::size_t size;      // compressed
    std::size_t raw_size;  // after decompression
};

struct ServedAsset {
    std::string key;  // the entry that answered, after the fallbacks
    std::string body;
    std::string content_type;
    std::map<std::string, std::string> headers;  // includes Content-Type
};

class AssetTable {
public:
    AssetTable(const AssetEntry* entries, std::size_t count, const unsigned char* blob);

    std::size_t size() const { return count_; }
    std::span<const AssetEntry> entries() const { return {entries_, count_}; }
    const AssetEntry* find(std::string_view key) const;

    // The entry's compressed bytes where the table keeps them (for the embedded table, inside
    // the executable's read-only data: the table never copies them).
    std::span<const unsigned char> compressed(const AssetEntry& entry) const {
        return {blob_ + entry.offset, entry.size};
    }

    // Looks up the path, then path + ".html", path + "/index.html", and finally "index.html".
    // Empty when nothing matches or the entry does not decompress. Decompresses on every call
    // and keeps nothing: the caller owns the only decoded copy.
    std::optional<ServedAsset> serve(std::string_view path) const;

private:
    const AssetEntry* entries_;
    std::size_t count_;
    const unsigned char* blob_;
};

// The table linked into the executable (generated at build time).
AssetTable embedded_assets();

// The content type for a file name, by its extension; "application/octet-stream" when unknown.
std::string content_type_for(std::string_view path);

// Decompresses a Brotli stream whose decompressed size is known; empty on a corrupt stream.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size,
                                             std::size_t raw_size);

// The names of the two URL schemes and the page's origin.
inline constexpr const char* kAppScheme = "tindra";
inline constexpr const char* kAppOrigin = "tindra://localhost";
inline constexpr const char* kFileScheme = "tindra-file";

// The Content-Security-Policy sent with every HTML document of the interface.
const std::string& content_security_policy();

}  // namespace tindra
