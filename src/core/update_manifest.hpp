#pragma once
// The static update manifest "latest.json": the newest release and, per platform, where its
// signed archive lies.

#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tindra {

// This build's entry in the manifest's platforms: the system and the processor.
inline constexpr const char* kUpdatePlatform = "linux-x86_64";

struct UpdateOffer {
    std::string version;
    std::string notes;     // empty when the manifest has none
    std::string pub_date;  // as written, empty when missing
    std::string url;
    std::string signature;  // the Base64 text of the archive's .minisig file
};

// Reads the manifest text for platform: the offer when its version is newer than running, nothing
// when it is not (whatever else the manifest holds). Fails on text that is not a JSON object, a
// missing version or one that is not a semantic version, and, for a newer version, no entry for
// the platform or an entry without url or signature.
Result<std::optional<UpdateOffer>> parse_update_manifest(std::string_view text, std::string_view platform,
                                                         std::string_view running);

}  // namespace tindra
