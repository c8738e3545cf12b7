// The update manifest: what makes it unusable, and what an offer carries.

#include "core/update_manifest.hpp"

#include <gtest/gtest.h>

namespace tindra {
namespace {

// Each text must give an error, not a success without an offer. The check is on the result itself,
// so a parser that answered "nothing newer" for a broken manifest would fail here.
TEST(UpdateManifest, UnusableManifestsAreRefused) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Where a valid version is given it is 1.0.1, above the running 1.0.0. With a version that is
    // not newer the platform entries do not matter, and a missing URL or signature would go
    // unnoticed.
    const std::vector<Case> cases = {
        {"not JSON", "<html>Not Found</html>"},
        {"JSON but not an object", "[\"1.0.1\"]"},
        {"no version", R"({"platforms":{"linux-x86_64":{"url":"https://x/a.tar.gz","signature":"s"}}})"},
        {"version not a version", R"({"version":"soon","platforms":{"linux-x86_64":{"url":"https://x/a.tar.gz","signature":"s"}}})"},
        {"no platforms", R"({"version":"1.0.1"})"},
        {"no entry for this platform",
         R"({"version":"1.0.1","platforms":{"darwin-aarch64":{"url":"https://x/a.tar.gz","signature":"s"}}})"},
        {"no URL", R"({"version":"1.0.1","platforms":{"linux-x86_64":{"signature":"s"}}})"},
        {"URL not text", R"({"version":"1.0.1","platforms":{"linux-x86_64":{"url":7,"signature":"s"}}})"},
        {"no signature", R"({"version":"1.0.1","platforms":{"linux-x86_64":{"url":"https://x/a.tar.gz"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse_update_manifest(c.text, kUpdatePlatform, "1.0.0"));
    }
}

TEST(UpdateManifest, AnOfferCarriesVersionNotesDateAndThePlatformsDownload) {
    // Two platforms are listed and the wanted one comes second, so taking the first entry would
    // give mac.tar.gz and "m".
    const auto offer = parse_update_manifest(
        R"({"version":"1.0.1","notes":"Faster preview.","pub_date":"2026-12-01T10:00:00Z",
            "platforms":{"darwin-aarch64":{"url":"https://x/mac.tar.gz","signature":"m"},
                         "linux-x86_64":{"url":"https://x/linux.tar.gz","signature":"l"}}})",
        kUpdatePlatform, "1.0.0");
    ASSERT_TRUE(offer) << offer.error();
    // The assertion before this one says that the manifest was usable, this one that it holds an
    // offer. Both must pass before the fields can be read through value().
    ASSERT_TRUE(offer.value());
    EXPECT_EQ(offer.value()->version, "1.0.1");
    EXPECT_EQ(offer.value()->notes, "Faster preview.");
    EXPECT_EQ(offer.value()->pub_date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(offer.value()->url, "https://x/linux.tar.gz");
    EXPECT_EQ(offer.value()->signature, "l");
}

TEST(UpdateManifest, AVersionThatIsNotNewerOffersNothingWhateverElseTheManifestHolds) {
    // The versions are equal to, older than and a pre-release of the running one. Each text also
    // lacks something an offer needs: the platform's entry, all platforms, or the signature.
    for (const char* text : {R"({"version":"1.0.0","platforms":{}})", R"({"version":"0.9.0"})",
                             R"({"version":"1.0.0-rc.1","platforms":{"linux-x86_64":{"url":"https://x"}}})"}) {
        SCOPED_TRACE(text);
        const auto offer = parse_update_manifest(text, kUpdatePlatform, "1.0.0");
        ASSERT_TRUE(offer) << offer.error();
        EXPECT_FALSE(offer.value());
    }
}

}  // namespace
}  // namespace tindra
