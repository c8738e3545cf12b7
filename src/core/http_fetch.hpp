#pragma once
// HTTPS requests of the update service, through libcurl. Plain HTTP is accepted only where the
// caller allows it, and then only for the loopback address (a test's local server).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "result.hpp"

namespace tindra {

struct FetchPolicy {
    bool allow_loopback_http = false;
    long timeout_seconds = 60;
};

// Null when the address may be fetched under policy; otherwise the reason it may not.
std::optional<std::string> refuse_address(const std::string& url, const FetchPolicy& policy);

// The body of a successful (2xx) answer, at most max_bytes long.
Result<std::string> fetch_text(const std::string& url, const FetchPolicy& policy,
                               std::size_t max_bytes);

struct DownloadSink {
    std::function<void(std::optional<std::uint64_t> length)> started;
    // One block of the body; false stops the download as failed.
    std::function<bool(const char* data, std::size_t size)> block;
};

// Streams the body of url into sink. Fails on any transfer error, a non-2xx status, or a body
// shorter than the announced length.
Result<void> download(const std::string& url, const FetchPolicy& policy, const DownloadSink& sink);

}  // namespace tindra
