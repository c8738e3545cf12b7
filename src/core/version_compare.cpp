/*
 * Parses semantic versions and ranks them. Parsing peels off the optional "v", the build metadata
 * and the pre-release, then requires exactly three numbers. Comparison relies on the parser having
 * refused leading zeros and empty identifiers. A version that fails to parse is not newer than
 * anything, nor is anything newer than it.
 */
#include "core/version_compare.hpp"

#include <algorithm>
#include <charconv>

namespace tindra {

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts "0" but not "01" or an empty string. from_chars reports a value beyond 64 bits as an
// error, so 18446744073709551616 is refused, not wrapped.
std::optional<unsigned long long> number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    unsigned long long value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty string gives one empty part,
// which lets callers reject them. The parts are views into s and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

bool valid_identifier(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

int compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_num = all_digits(a), b_num = all_digits(b);
    if (a_num && b_num) {
        // Without leading zeros the longer number is the larger, so "9" ranks below "10". At equal
        // length, text order is numeric order.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    // Numeric identifiers rank below alphanumeric ones.
    if (a_num != b_num) return a_num ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    // The build part is cut first because it may contain a dash: in "1.0.0+a-b" the dash would
    // otherwise start a pre-release. It is checked, then dropped.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto part : split(text.substr(plus + 1), '.'))
            if (!valid_identifier(part)) return std::nullopt;
        text = text.substr(0, plus);
    }
    std::string_view pre;
    // The first dash ends the core, and later ones belong to the pre-release: "1.0.0-beta-2" has
    // the single identifier "beta-2".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        pre = text.substr(dash + 1);
        text = text.substr(0, dash);
        if (pre.empty()) return std::nullopt;
    }
    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    SemanticVersion version;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    if (!pre.empty()) {
        for (auto part : split(pre, '.')) {
            // A numeric identifier must also pass number(), which refuses "beta.01";
            // compare_identifiers depends on this when it compares lengths.
            if (!valid_identifier(part) || (all_digits(part) && !number(part))) return std::nullopt;
            version.prerelease.emplace_back(part);
        }
    }
    return version;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    // The first differing number decides: 1.10.0 is newer than 1.9.9 because 10 exceeds 9, and the
    // patch is not reached.
    for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
        if (x != y) return x < y ? -1 : 1;
    // With equal numbers a release outranks its pre-releases, so 2.0.0 is newer than 2.0.0-beta.
    if (a.prerelease.empty() || b.prerelease.empty()) {
        if (a.prerelease.empty() == b.prerelease.empty()) return 0;
        return a.prerelease.empty() ? 1 : -1;
    }
    const std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i)
        if (int c = compare_identifiers(a.prerelease[i], b.prerelease[i])) return c;
    // When the shared identifiers are equal, the longer list ranks higher: "beta" is older than
    // "beta.2".
    if (a.prerelease.size() == b.prerelease.size()) return 0;
    return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

bool is_newer_version(std::string_view candidate, std::string_view running) {
    const auto a = parse_semantic_version(candidate);
    const auto b = parse_semantic_version(running);
    return a && b && compare_versions(*a, *b) > 0;
}

}  // namespace tindra
