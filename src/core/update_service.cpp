#include "core/update_service.hpp"

#include <memory>


namespace tindra {

namespace {

constexpr std::size_t kManifestLimit = 1 << 20;

}  // namespace

UpdateSource built_in_update_source() { return {TINDRA_UPDATE_ENDPOINT, TINDRA_UPDATE_PUBKEY, {}}; }

UpdateService::UpdateService(UpdateSource source, std::string running_version)
    : source_(std::move(source)), running_version_(std::move(running_version)) {}

UpdateSource UpdateService::source() const {
    std::lock_guard lock(mutex_);
    return source_;
}

void UpdateService::set_source(UpdateSource source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
    offer_.reset();
}

Result<std::optional<UpdateOffer>> UpdateService::check() {
    const UpdateSource from = source();
    // A build without an address or a key cannot offer anything it could trust.
    if (from.endpoint.empty() || from.public_key.empty()) return fail("This build has no update source.");
    if (auto key = parse_minisign_public_key(from.public_key); !key) return fail(key.error());
    auto text = fetch_text(from.endpoint, from.policy, kManifestLimit);
    if (!text) return fail(text.error());
    auto offer = parse_update_manifest(text.value(), kUpdatePlatform, running_version_);
    if (!offer) return fail(offer.error());
    std::lock_guard lock(mutex_);
    offer_ = offer.value();
    return offer_;
}

Result<void> UpdateService::install(const std::filesystem::path& executable, const DownloadProgress& progress) {
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(mutex_);
        offer = offer_;
    }
    if (!offer) return fail("No update has been found to install.");
    const UpdateSource from = source();
    auto key = parse_minisign_public_key(from.public_key);
    if (!key) return fail(key.error());
    return install_update(*offer, key.value(), executable, from.policy, progress);
}

void register_update_commands(CommandRegistry& registry, UpdateService& service, EventSink& events,
                              std::function<std::filesystem::path()> executable) {
    registry.add({"update.check", {}, registry.in_background([&service](const Json&) -> Result<Json> {
                      auto offer = service.check();
                      if (!offer) return fail(offer.error());
                      if (!offer.value()) return Json();
                      Json answer = {{"version", offer.value()->version}, {"date", offer.value()->pub_date}};
                      answer["body"] = offer.value()->notes.empty() ? Json() : Json(offer.value()->notes);
                      return answer;
                  })});
    Executor* executor = &registry.executor();
    EventSink* sink = &events;
    auto send = [executor, sink](Json payload) {
        executor->main([sink, payload = std::move(payload)]() { sink->emit(kUpdateProgressEvent, payload); });
    };
    registry.add({"update.download_and_install", {},
                  registry.in_background([&service, send, executable](const Json&) -> Result<Json> {
                      DownloadProgress progress{
                          [send](std::optional<std::uint64_t> length) {
                              Json event = {{"event", "Started"}};
                              if (length) event["contentLength"] = *length;
                              send(event);
                          },
                          [send](std::size_t block) { send({{"event", "Progress"}, {"chunkLength", block}}); },
                          [send]() { send({{"event", "Finished"}}); }};
                      auto installed = service.install(executable(), progress);
                      if (!installed) return fail(installed.error());
                      return Json();
                  })});
}

}  // namespace tindra
