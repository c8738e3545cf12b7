#pragma once
// The update service the page calls: check the manifest, then download, verify and install the
// offered release in place of the running executable. Progress goes to the page as events.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "command_registry.hpp"
#include "events.hpp"
#include "http_fetch.hpp"
#include "update_install.hpp"
#include "update_manifest.hpp"

namespace tindra {

// The event that carries download progress: {"event": "Started", "contentLength"?}, then
// {"event": "Progress", "chunkLength"} per block, then {"event": "Finished"}.
inline constexpr const char* kUpdateProgressEvent = "update-progress";

struct UpdateSource {
    std::string endpoint;    // address of latest.json
    std::string public_key;  // Base64 text of the minisign public key file
    FetchPolicy policy;
};

// The source this build was configured with.
UpdateSource built_in_update_source();

class UpdateService {
public:
    UpdateService(UpdateSource source, std::string running_version);

    // Fetches the manifest; the offer when it names a newer version, nothing otherwise.
    // Blocking: call from a background worker.
    Result<std::optional<UpdateOffer>> check();
    // Downloads and verifies the offer of the last check and keeps it for install(). Blocking.
    Result<void> download(const std::filesystem::path& executable, const DownloadProgress& progress);
    // Installs what download() kept over its executable. Blocking.
    Result<void> install();
    // Both at once: the offer of the last check replaces executable. Blocking.
    Result<void> download_and_install(const std::filesystem::path& executable, const DownloadProgress& progress);

    void set_source(UpdateSource source);

private:
    UpdateSource source() const;

    mutable std::mutex mutex_;
    UpdateSource source_;
    std::string running_version_;
    std::optional<UpdateOffer> offer_;
    std::shared_ptr<VerifiedDownload> downloaded_;
};

// Registers update.check, update.download, update.install and update.download_and_install.
// executable names the file to replace.
void register_update_commands(CommandRegistry& registry, UpdateService& service, EventSink& events,
                              std::function<std::filesystem::path()> executable);

}  // namespace tindra
