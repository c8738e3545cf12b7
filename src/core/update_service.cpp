/*
 * Carries an update from check through download to install, and exposes these steps as commands.
 * check() stores an offer, download() turns it into a verified download, and install() consumes
 * that. The mutex guards the source, the offer and the download, and is held just to copy or swap
 * them, so network and disk work does not block other callers. Progress callbacks become events
 * emitted through the executor's main function.
 */
#include "core/update_service.hpp"

#include <memory>
#include <utility>


namespace tindra {

namespace {

constexpr std::size_t kManifestLimit = 1 << 20;

}  // namespace

// The address and key are macros fixed at build time; check() refuses to run when either is empty.
UpdateSource built_in_update_source() { return {TINDRA_UPDATE_ENDPOINT, TINDRA_UPDATE_PUBKEY, {}}; }

UpdateService::UpdateService(UpdateSource source, std::string running_version)
    : source_(std::move(source)), running_version_(std::move(running_version)) {}

// Returns a copy, so that callers can go on using it after the lock is released.
UpdateSource UpdateService::source() const {
    std::lock_guard lock(mutex_);
    return source_;
}

void UpdateService::set_source(UpdateSource source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
    // The old offer belongs to the previous source; keeping it would pair its signature with the
    // new source's key.
    offer_.reset();
}

Result<std::optional<UpdateOffer>> UpdateService::check() {
    // One copy serves the whole check, so address, key and policy belong together even if
    // set_source runs meanwhile.
    const UpdateSource from = source();
    // A build without an address or a key cannot offer anything it could trust.
    if (from.endpoint.empty() || from.public_key.empty()) return fail("This build has no update source.");
    // The parsed key is not used here. Parsing it makes a malformed key fail before any network
    // traffic, instead of at download time.
    if (auto key = parse_minisign_public_key(from.public_key); !key) return fail(key.error());
    auto text = fetch_text(from.endpoint, from.policy, kManifestLimit);
    if (!text) return fail(text.error());
    auto offer = parse_update_manifest(text.value(), kUpdatePlatform, running_version_);
    if (!offer) return fail(offer.error());
    std::lock_guard lock(mutex_);
    // An empty result is stored too, so an earlier offer does not outlive a check that finds
    // nothing newer. A failed check returns before this and leaves the earlier offer in place.
    offer_ = offer.value();
    return offer_;
}

Result<void> UpdateService::download(const std::filesystem::path& executable, const DownloadProgress& progress) {
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(mutex_);
        offer = offer_;
    }
    if (!offer) return fail("No update has been found to install.");
    auto key = parse_minisign_public_key(source().public_key);
    if (!key) return fail(key.error());
    auto got = download_update(*offer, key.value(), executable, source().policy, progress);
    if (!got) return fail(got.error());
    std::lock_guard lock(mutex_);
    // This replaces an earlier download, whose folder is removed once nothing else holds it. A
    // failed attempt does not get here, so the earlier one stays installable.
    downloaded_ = std::move(got.value());
    return {};
}

Result<void> UpdateService::install() {
    std::shared_ptr<VerifiedDownload> downloaded;
    {
        std::lock_guard lock(mutex_);
        // Taking the download out means two calls cannot install the same one. The local pointer
        // keeps its folder alive during the install and then releases it, so after a failure a new
        // download is needed.
        downloaded = std::exchange(downloaded_, nullptr);
    }
    if (!downloaded) return fail("No update has been downloaded to install.");
    return install_download(*downloaded);
}

Result<void> UpdateService::download_and_install(const std::filesystem::path& executable,
                                                 const DownloadProgress& progress) {
    if (auto got = download(executable, progress); !got) return got;
    return install();
}

// The commands keep a reference to service and pointers to events and the executor, so these must
// outlive them. executable is called anew for each download.
void register_update_commands(CommandRegistry& registry, UpdateService& service, EventSink& events,
                              std::function<std::filesystem::path()> executable) {
    registry.add({"update.check", {}, registry.in_background([&service](const Json&) -> Result<Json> {
                      auto offer = service.check();
                      if (!offer) return fail(offer.error());
                      // No newer version is a successful answer of null, which the page can tell
                      // from an error.
                      if (!offer.value()) return Json();
                      Json answer = {{"version", offer.value()->version}, {"date", offer.value()->pub_date}};
                      // Empty notes become null, while an empty date is sent as an empty string.
                      answer["body"] = offer.value()->notes.empty() ? Json() : Json(offer.value()->notes);
                      return answer;
                  })});
    Executor* executor = &registry.executor();
    EventSink* sink = &events;
    // The download runs on a background worker, so emitting is handed to the executor's main
    // function. The closure owns its payload because it may run after the callback has returned.
    auto send = [executor, sink](Json payload) {
        executor->main([sink, payload = std::move(payload)]() { sink->emit(kUpdateProgressEvent, payload); });
    };
    auto progress = [send] {
        return DownloadProgress{[send](std::optional<std::uint64_t> length) {
                                    Json event = {{"event", "Started"}};
                                    // When the length is unknown the field is left out, so the
                                    // page must not count on a total.
                                    if (length) event["contentLength"] = *length;
                                    send(event);
                                },
                                [send](std::size_t block) { send({{"event", "Progress"}, {"chunkLength", block}}); },
                                [send]() { send({{"event", "Finished"}}); }};
    };
    // Commands answer with Json, so a success without a value becomes null and an error passes
    // through.
    auto answer = [](Result<void> done) -> Result<Json> {
        if (!done) return fail(done.error());
        return Json();
    };
    registry.add({"update.download", {},
                  registry.in_background([&service, progress, answer, executable](const Json&) {
                      return answer(service.download(executable(), progress()));
                  })});
    registry.add({"update.install", {}, registry.in_background([&service, answer](const Json&) {
                      return answer(service.install());
                  })});
    registry.add({"update.download_and_install", {},
                  registry.in_background([&service, progress, answer, executable](const Json&) {
                      return answer(service.download_and_install(executable(), progress()));
                  })});
}

}  // namespace tindra
