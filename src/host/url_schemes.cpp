/*
 * Answers the web view's requests for the interface and for local files. Both handlers share one
 * static state that registration fills. Interface documents come out of the asset table within the
 * handler call, while files are read on separate worker threads and answered back on the main
 * thread. Either way a request ends in respond, with status 200 and headers, or in fail_request,
 * with a GIO error.
 */
#include "host/url_schemes.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "core/glib_executor.hpp"
#include "core/regular_file.hpp"
#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

// Borrowed pointers: the table and the executor must outlive the requests, including file reads
// still under way.
struct SchemeState {
    const AssetTable* assets;
    Executor* executor;
};

void respond(WebKitURISchemeRequest* request, std::string body,
             const std::map<std::string, std::string>& headers, const std::string& content_type) {
    // The body moves into a heap string that the GBytes owns from here on. Its free function
    // deletes the string with the last reference, so the stream stays readable after this function
    // returns.
    auto* bytes = new std::string(std::move(body));
    GBytes* data = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        bytes);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
    const gint64 length = static_cast<gint64>(g_bytes_get_size(data));
    // The stream holds its own reference, so dropping this one leaves the bytes alive. The length
    // is read first because data must not be used afterwards.
    g_bytes_unref(data);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    // Once headers are set by hand, fetch() exposes only those: the content type goes there too.
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void fail_request(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& message) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
    auto* state = static_cast<SchemeState*>(data);
    const char* raw = webkit_uri_scheme_request_get_path(request);
    // A missing path counts as "/". Unescaping gives null for a malformed escape such as "%zz",
    // and the next line then asks for "/" too.
    GCharPtr path(g_uri_unescape_string(raw ? raw : "/", nullptr));
    auto served = state->assets->serve(path ? path.get() : "/");
    if (!served) {
        fail_request(request, G_IO_ERROR_NOT_FOUND, "No such document in the interface.");
        return;
    }
    respond(request, std::move(served->body), served->headers, served->content_type);
}

void serve_local_file(WebKitURISchemeRequest* request, gpointer data) {
    auto* state = static_cast<SchemeState*>(data);
    std::string path = local_file_path_from_request(webkit_uri_scheme_request_get_path(request));
    if (path.empty()) {
        fail_request(request, G_IO_ERROR_INVALID_ARGUMENT, "Not a local file address.");
        return;
    }
    // Pictures are read on workers of their own: a slow disk under a document's pictures must
    // never hold up the workspace commands (saving, autosave, the tree, the settings store).
    // Never freed, so that quitting never waits for a read.
    static GlibExecutor* const readers = new GlibExecutor(2);
    // The request is answered on the main thread once the bytes are read in the background.
    g_object_ref(request);
    Executor* executor = state->executor;
    // The reference taken above travels through both closures as a raw pointer; the GObjectPtr in
    // the main-thread closure takes it over and releases it on either outcome.
    readers->background([executor, request, path]() {
        // Held by shared pointer so that copying the closure copies a pointer and not the file's
        // contents.
        auto bytes = std::make_shared<Result<std::string>>(read_regular_file(path, kMaxLocalFileBytes));
        executor->main([request, path, bytes]() {
            GObjectPtr<WebKitURISchemeRequest> owned(request);
            if (!bytes->ok()) {
                fail_request(request, G_IO_ERROR_NOT_FOUND, "Cannot read " + path + ".");
                return;
            }
            const std::string type = content_type_for(path);
            // Moving the value out is fine because nothing reads the shared result afterwards. The
            // allow-origin header lets the page at kAppOrigin read a picture that comes from
            // another scheme, and so from another origin.
            respond(request, std::move(*bytes).value(),
                    {{"Content-Type", type},
                     {"Cache-Control", "no-cache"},
                     {"Access-Control-Allow-Origin", kAppOrigin}},
                    type);
        });
    });
}

}  // namespace

// Strips the leading slashes before decoding, so that only an escaped slash can make the path
// absolute. "/%2Fhome%2Fa.png" becomes "%2Fhome%2Fa.png" and then "/home/a.png"; a plain
// "/home/a.png" becomes "home/a.png" and is refused, as is a malformed escape.
std::string local_file_path_from_request(const char* request_path) {
    if (!request_path) return {};
    std::string encoded(request_path);
    while (!encoded.empty() && encoded.front() == '/') encoded.erase(0, 1);
    GCharPtr decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
    if (!decoded) return {};
    std::string path(decoded.get());
    if (path.empty() || path.front() != '/') return {};
    return path;
}

void register_url_schemes(WebKitWebContext* context, const AssetTable& assets, Executor& executor) {
    // Static because WebKit keeps its address as the handlers' user data after this call returns.
    // Calling again would repoint handlers registered earlier as well.
    static SchemeState state;
    state = {&assets, &executor};
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const char* scheme : {kAppScheme, kFileScheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(context, kAppScheme, serve_app, &state, nullptr);
    webkit_web_context_register_uri_scheme(context, kFileScheme, serve_local_file, &state, nullptr);
}

}  // namespace tindra
