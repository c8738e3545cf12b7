#pragma once
// Semantic versions ("1.10.0", "2.0.0-beta.2+build.5"): which of two releases is newer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tindra {

struct SemanticVersion {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]", with an optional leading "v". Empty when ill-formed.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Negative when a is older than b, zero when they rank the same, positive when a is newer.
// Numbers compare as numbers; a pre-release ranks below its release; build metadata is ignored.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

// True when candidate parses and is newer than running (which must parse too).
bool is_newer_version(std::string_view candidate, std::string_view running);

}  // namespace tindra
