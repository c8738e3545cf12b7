#pragma once
// Putting a downloaded update in place of the running executable. The old executable stays
// untouched until the new one is complete, verified and renamed over it in one step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http_fetch.hpp"
#include "minisign.hpp"
#include "update_manifest.hpp"

namespace tindra {

struct DownloadProgress {
    std::function<void(std::optional<std::uint64_t> length)> started;
    std::function<void(std::size_t block)> block;
    std::function<void()> finished;
};

// A downloaded and verified release, waiting in a scratch folder beside the executable it is
// for. The folder and what it holds go away with this object.
class VerifiedDownload {
public:
    ~VerifiedDownload();
    VerifiedDownload(const VerifiedDownload&) = delete;
    VerifiedDownload& operator=(const VerifiedDownload&) = delete;

    const std::filesystem::path& executable() const { return executable_; }
    std::filesystem::path archive() const { return folder_ / "update.tar.gz"; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    friend Result<std::unique_ptr<VerifiedDownload>> download_update(
        const UpdateOffer&, const MinisignPublicKey&, const std::filesystem::path&, const FetchPolicy&,
        const DownloadProgress&);
    VerifiedDownload(std::filesystem::path folder, std::filesystem::path executable)
        : folder_(std::move(folder)), executable_(std::move(executable)) {}

    std::filesystem::path folder_;
    std::filesystem::path executable_;
};

// Downloads offer's archive into a scratch folder beside executable and verifies its signature
// with key. Fails, leaving nothing behind, when the folder cannot be written, the download fails
// or the signature does not hold.
Result<std::unique_ptr<VerifiedDownload>> download_update(const UpdateOffer& offer, const MinisignPublicKey& key,
                                                          const std::filesystem::path& executable,
                                                          const FetchPolicy& policy, const DownloadProgress& progress);

// Unpacks the new executable of a verified download, gives it the old executable's permission
// bits and renames it over the old one. On any failure the old executable is as it was.
Result<void> install_download(const VerifiedDownload& download);

// Both steps at once.
Result<void> install_update(const UpdateOffer& offer, const MinisignPublicKey& key,
                            const std::filesystem::path& executable, const FetchPolicy& policy,
                            const DownloadProgress& progress);

}  // namespace tindra
