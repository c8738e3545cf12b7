/*
 * Reads minisign public keys and checks files against minisign signatures. Key and signature texts
 * take the same path: unwrap the text if the whole of it was Base64, split it into lines, then
 * decode a line into a record of fixed size whose parts are found by offset. Verification goes
 * from cheap checks to costly ones: format, algorithm, key id, file signature and last the
 * signature over the trusted comment. A failed check returns at once, so success means that both
 * signatures held.
 */
#include "core/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace tindra {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The views point into text, so the caller must keep that string alive while it uses them. A final
// newline yields one more empty line: "a\nb\n" gives "a", "b" and "". Even empty text gives one
// line, so index 0 exists.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

bool sodium_ready() {
    // sodium_init answers 1 when the library was already initialised, so only a negative result is
    // a failure. The static runs it once and keeps the answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The text of a minisign file given either as itself or as the Base64 of itself.
std::string file_text_of(std::string_view text, std::string_view first_line_prefix) {
    text = trim(text);
    if (text.starts_with(first_line_prefix)) return std::string(text);
    // A bare key line is valid Base64 too and comes back here as binary. The caller tells the
    // cases apart by looking for the comment prefix in the result.
    if (auto decoded = decode_base64(text)) return *decoded;
    return {};
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    if (!sodium_ready()) return std::nullopt;
    // Room for the longest result: three bytes for each full group of four characters, plus three
    // for an unpadded tail. Six characters reserve 6 bytes and decode to 4.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at a foreign character without reporting an error, so
    // end must also have reached the end of the text. No characters are ignored, which is why
    // callers trim first. The second attempt accepts text without padding.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                              text.size(), nullptr, &length, &end,
                              sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
            end != text.data() + text.size())
            return std::nullopt;
    }
    out.resize(length);
    return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
    std::string file = file_text_of(text, kUntrusted);
    std::string_view key_line = trim(text);
    if (!file.empty() && std::string_view(file).starts_with(kUntrusted)) {
        const auto lines = lines_of(file);
        if (lines.size() < 2) return fail("The update key has no key line.");
        key_line = trim(lines[1]);
    }
    const auto raw = decode_base64(key_line);
    // 42 bytes: 2 for the algorithm, 8 for the key id, 32 for the key. The size check must come
    // first, as the copies below rely on it.
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
        return fail("The update key is not a minisign public key.");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

Result<void> verify_minisign(const MinisignPublicKey& key, std::string_view signature_text,
                             const std::filesystem::path& path) {
    if (!sodium_ready()) return fail("The signature library could not start.");
    const std::string file = file_text_of(signature_text, kUntrusted);
    const auto lines = lines_of(file);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
        return fail("The signature is not a minisign signature.");
    const auto signature = decode_base64(trim(lines[1]));
    const auto global = decode_base64(trim(lines[3]));
    // 74 bytes are the algorithm (2), the key id (8) and an Ed25519 signature (64); the global
    // signature is a bare 64.
    if (!signature || signature->size() != 74 || !global || global->size() != 64)
        return fail("The signature is not a minisign signature.");
    const std::string algorithm = signature->substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") return fail("The signature's algorithm is unknown.");
    // The id only gives a clearer error for a wrong key; the proof is in the signature checks
    // below.
    if (std::memcmp(signature->data() + 2, key.key_id.data(), 8) != 0)
        return fail("The signature was made with another key.");
    const auto* sig = reinterpret_cast<const unsigned char*>(signature->data() + 10);

    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("Cannot read the signed file.");
    std::vector<char> block(1 << 16);
    bool good = false;
    if (algorithm == "ED") {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        // The last, short read fails but still delivers bytes, so gcount keeps the loop going:
        // 70000 bytes arrive as 65536 and then 4464. Afterwards bad() tells a read error from the
        // normal end of the file.
        while (in.read(block.data(), block.size()) || in.gcount() > 0)
            crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(block.data()),
                                      static_cast<unsigned long long>(in.gcount()));
        if (in.bad()) return fail("Cannot read the signed file.");
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state, hash, sizeof hash);
        good = crypto_sign_verify_detached(sig, hash, sizeof hash, key.key.data()) == 0;
    } else {
        // The legacy form signs the content itself and the verify call wants it in one piece, so
        // the whole file is held in memory here.
        std::string message;
        while (in.read(block.data(), block.size()) || in.gcount() > 0)
            message.append(block.data(), static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return fail("Cannot read the signed file.");
        good = crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()),
                                           message.size(), key.key.data()) == 0;
    }
    if (!good) return fail("The file's signature does not match.");

    // The trusted comment is signed together with the file signature, so it cannot be swapped.
    const std::string_view comment = lines[2].substr(kTrusted.size());
    // The signed bytes are the 64 signature bytes followed by the comment without its prefix. The
    // comment must not be trimmed, since one changed byte would fail the check.
    std::string signed_comment(reinterpret_cast<const char*>(sig), 64);
    signed_comment.append(comment);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0)
        return fail("The trusted comment's signature does not match.");
    return {};
}

}  // namespace tindra
