/*
 * Turns manifest text into an offer, an empty result or an error. The version is judged first, and
 * the platform's entry is read only for a newer one. Nothing is fetched or verified here; the
 * address and signature are passed on as text.
 */
#include "core/update_manifest.hpp"

#include "core/json.hpp"
#include "core/version_compare.hpp"

namespace tindra {

namespace {

// A missing key, a value that is not a string and an empty string all come back as empty, so
// callers need a single test.
std::string text_of(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<std::optional<UpdateOffer>> parse_update_manifest(std::string_view text, std::string_view platform,
                                                         std::string_view running) {
    // The last argument turns off exceptions; bad text yields a discarded value, tested next.
    const Json manifest = Json::parse(text.begin(), text.end(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) return fail("The update manifest is not JSON.");
    UpdateOffer offer;
    offer.version = text_of(manifest, "version");
    if (offer.version.empty()) return fail("The update manifest names no version.");
    if (!parse_semantic_version(offer.version)) return fail("The update's version is not a version.");
    // Returning before the platforms are read means an up-to-date program gets no error over a
    // missing entry. A running version that does not parse also ends here, with no offer.
    if (!is_newer_version(offer.version, running)) return std::optional<UpdateOffer>();
    offer.notes = text_of(manifest, "notes");
    offer.pub_date = text_of(manifest, "pub_date");
    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object()) return fail("The update manifest lists no platforms.");
    auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object())
        return fail("The update manifest has no entry for " + std::string(platform) + ".");
    offer.url = text_of(*entry, "url");
    offer.signature = text_of(*entry, "signature");
    if (offer.url.empty()) return fail("The update manifest gives no download address.");
    if (offer.signature.empty()) return fail("The update manifest gives no signature.");
    return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace tindra
