#pragma once
// Minisign signatures, checked with libsodium: Ed25519 over the file itself (legacy "Ed") or over
// its BLAKE2b-512 hash (prehashed "ED"), plus the global signature over the trusted comment.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tindra {

struct MinisignPublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

// Reads a public key from the Base64 text of the whole key file (comment line and key line, as
// an update configuration holds it) or from the key line alone.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// Checks that signature_text (the Base64 text of the whole .minisig file, or the file's text
// itself) signs the file at path with key: same key id, good file signature, good signature over
// the trusted comment. The file is read in blocks; nothing of it is changed.
Result<void> verify_minisign(const MinisignPublicKey& key, std::string_view signature_text,
                             const std::filesystem::path& path);

// Decodes standard Base64 (padding optional); empty on any other character.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tindra
