#include "core/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace tindra {

AssetTable::AssetTable(const AssetEntry* entries, std::size_t count, const unsigned char* blob)
    : entries_(entries), count_(count), blob_(blob) {}

const AssetEntry* AssetTable::find(std::string_view key) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (key == entries_[i].path) return &entries_[i];
    return nullptr;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view path) const {
    std::string base(path.empty() ? "/" : path);
    // "/" + "index.html" would double the slash on the directory fallback.
    std::string directory = base.back() == '/' ? base.substr(0, base.size() - 1) : base;
    const std::array<std::string, 4> candidates = {base, base + ".html", directory + "/index.html",
                                                   "/index.html"};
    for (const auto& key : candidates) {
        const AssetEntry* entry = find(key);
        if (!entry) continue;
        const auto packed = compressed(*entry);
        auto body = brotli_decompress(packed.data(), packed.size(), entry->raw_size);
        if (!body) return std::nullopt;
        ServedAsset served{key, std::move(*body), content_type_for(key), {}};
        served.headers["Content-Type"] = served.content_type;
        if (served.content_type.starts_with("text/html"))
            served.headers["Content-Security-Policy"] = content_security_policy();
        return served;
    }
    return std::nullopt;
}

std::string content_type_for(std::string_view path) {
    static const std::array<std::pair<const char*, const char*>, 24> table = {{
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"md", "text/markdown; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
        {"avif", "image/avif"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"pdf", "application/pdf"},
    }};
    auto slash = path.find_last_of('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : table)
        if (ext == known) return type;
    return "application/octet-stream";
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size,
                                             std::size_t raw_size) {
    std::string out(raw_size, '\0');
    std::size_t decoded = raw_size;
    auto status = BrotliDecoderDecompress(size, data, &decoded,
                                          reinterpret_cast<uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != raw_size) return std::nullopt;
    return out;
}

const std::string& content_security_policy() {
    static const std::string policy =
        "default-src 'self'; "
        "img-src 'self' tindra-file: http://tindra-file.localhost https://tindra-file.localhost "
        "data: https:; "
        "style-src 'self' 'unsafe-inline'; "
        "font-src 'self' data:; "
        "script-src 'self'; "
        "connect-src 'self'";
    return policy;
}

}  // namespace tindra
