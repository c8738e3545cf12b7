#pragma once
// Putting a downloaded update in place of the running executable. The old executable stays
// untouched until the new one is complete, verified and renamed over it in one step.

#include <cstdint>
#include <filesystem>
#include <functional>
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

// Downloads offer's archive into a scratch folder beside executable, verifies its signature with
// key, unpacks the new executable there, gives it executable's permission bits and renames it
// over executable. On any failure the scratch folder is removed and executable is as it was.
Result<void> install_update(const UpdateOffer& offer, const MinisignPublicKey& key,
                            const std::filesystem::path& executable, const FetchPolicy& policy,
                            const DownloadProgress& progress);

}  // namespace tindra
