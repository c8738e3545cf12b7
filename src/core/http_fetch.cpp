/*
 * Runs blocking requests through libcurl and hands the body to a sink block by block. fetch_text
 * and download take the same path: open_request checks the address and sets the limits, then
 * perform runs the transfer while libcurl calls on_body with the data. A Transfer ties that C
 * callback to the sink and records whether the body has begun and whether a block was turned down.
 * The status is judged after the transfer, so blocks of an error page reach the sink too; what it
 * gathered counts only when the call succeeds.
 */
#include "core/http_fetch.hpp"

#include <curl/curl.h>

#include <memory>

namespace tindra {

namespace {

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlPtr = std::unique_ptr<CURL, CurlCleanup>;

struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The text belongs to libcurl, so it is copied and then released with curl_free. A part the
// address lacks comes back empty.
std::string url_part(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

bool curl_ready() {
    // The static runs the global setup once, even when several threads arrive together, and keeps
    // a failure for the rest of the process.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Transfer {
    const DownloadSink* sink;
    bool started = false;
    bool refused = false;
    CURL* curl;
};

size_t on_body(char* data, size_t, size_t size, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!transfer->started) {
        transfer->started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        transfer->sink->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
    // Returning less than size makes libcurl abort with a write error; refused lets perform tell
    // that stop from a network failure.
    if (!transfer->sink->block(data, size)) {
        transfer->refused = true;
        return 0;
    }
    return size;
}

Result<CurlPtr> open_request(const std::string& url, const FetchPolicy& policy) {
    if (auto reason = refuse_address(url, policy)) return fail(*reason);
    if (!curl_ready()) return fail("The network library could not start.");
    CurlPtr curl(curl_easy_init());
    if (!curl) return fail("The network library could not start.");
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    // Redirects may not leave HTTPS (or the loopback test server).
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, policy.allow_loopback_http ? "https,http" : "https");
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, policy.allow_loopback_http ? "https,http" : "https");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled server ends the transfer instead of hanging it.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This limits silence, not total time: with 60, a slow download may run for hours as long as
    // it never stays below one byte per second for 60 seconds.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, policy.timeout_seconds);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "tindra-markdown-updater");
    return curl;
}

Result<void> perform(CURL* curl, Transfer& transfer) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    if (transfer.refused) return fail("The download was stopped.");
    if (code != CURLE_OK) return fail(std::string("The download failed: ") + curl_easy_strerror(code));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) return fail("The server answered with status " + std::to_string(status) + ".");
    return {};
}

}  // namespace

std::optional<std::string> refuse_address(const std::string& url, const FetchPolicy& policy) {
    std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return "The update address is not a valid address.";
    const std::string scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https") return std::nullopt;
    if (scheme == "http" && policy.allow_loopback_http && url_part(parsed.get(), CURLUPART_HOST) == "127.0.0.1")
        return std::nullopt;
    return "The update address must use HTTPS.";
}

Result<std::string> fetch_text(const std::string& url, const FetchPolicy& policy, std::size_t max_bytes) {
    std::string body;
    DownloadSink sink{[](std::optional<std::uint64_t>) {},
                      [&](const char* data, std::size_t size) {
                          // Checked before appending, so body never exceeds the limit: with
                          // max_bytes 1000 and 900 held, a block of 100 fits and one of 101 ends
                          // the transfer.
                          if (body.size() + size > max_bytes) return false;
                          body.append(data, size);
                          return true;
                      }};
    auto curl = open_request(url, policy);
    if (!curl) return fail(curl.error());
    Transfer transfer{&sink, false, false, curl.value().get()};
    if (auto done = perform(curl.value().get(), transfer); !done) return fail(done.error());
    return body;
}

Result<void> download(const std::string& url, const FetchPolicy& policy, const DownloadSink& sink) {
    auto curl = open_request(url, policy);
    if (!curl) return fail(curl.error());
    Transfer transfer{&sink, false, false, curl.value().get()};
    auto done = perform(curl.value().get(), transfer);
    // An empty body never reaches on_body, so the sink hears of its start here, with length 0.
    if (done && !transfer.started) sink.started(0);
    return done;
}

}  // namespace tindra
