// Which release is newer: numbers compare as numbers, pre-releases rank below their release.

#include "core/version_compare.hpp"

#include <gtest/gtest.h>

namespace tindra {
namespace {

// Checks is_newer_version against a table of version pairs, each asked in one direction only, so
// the reverse order needs a row of its own.
TEST(VersionCompare, RanksReleasesAndPreReleases) {
    struct Case {
        const char* candidate;
        const char* running;
        bool newer;
    };
    // Numeric pre-release parts compare by value, so beta.11 beats beta.2 although text order
    // would put it first.
    const std::vector<Case> cases = {
        {"1.0.1", "1.0.0", true},
        {"1.0.0", "1.0.1", false},
        {"1.0.0", "1.0.0", false},
        {"1.10.0", "1.9.0", true},
        {"1.9.0", "1.10.0", false},
        {"2.0.0", "1.99.99", true},
        {"v1.0.1", "1.0.0", true},
        {"1.0.1-beta.1", "1.0.0", true},
        {"1.0.0-beta.1", "1.0.0", false},
        {"1.0.0", "1.0.0-rc.1", true},
        {"1.0.0-rc.1", "1.0.0-beta.11", true},
        {"1.0.0-beta.11", "1.0.0-beta.2", true},
        {"1.0.0-beta", "1.0.0-beta.2", false},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", false},
        {"1.0.1+build.7", "1.0.1", false},
        {"1.0", "1.0.0", false},
        {"1.0.0.1", "1.0.0", false},
        {"01.0.1", "1.0.0", false},
        {"", "1.0.0", false},
        {"latest", "1.0.0", false},
    };
    for (const Case& c : cases) {
        // Names the pair in a failure message, since all rows share one EXPECT_EQ, which lets
        // later rows run after a mismatch.
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.running);
        EXPECT_EQ(is_newer_version(c.candidate, c.running), c.newer);
    }
}

}  // namespace
}  // namespace tindra
