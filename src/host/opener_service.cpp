/*
 * Hands addresses and files to the desktop's default programs and shows items in the file manager.
 * Addresses are checked by scheme, while paths must be absolute and exist before they are turned
 * into file URIs; both then go through launch. Revealing is the one command that may answer later:
 * it asks the file manager over D-Bus and falls back to opening the containing folder. With test
 * seams built in, requests are only recorded.
 */
#include "host/opener_service.hpp"

#include <gio/gio.h>

#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

Result<Json> launch(Shell& shell, const std::string& uri) {
#if TINDRA_TEST_SEAMS
    // Tests must not start browsers; they read what would have been opened.
    shell.seams.opened.push_back(uri);
    return Json();
#else
    GError* raw = nullptr;
    // On failure GTK fills in the error, which the wrapper frees after its text has been copied
    // into the result.
    if (!gtk_show_uri_on_window(shell.window, uri.c_str(), GDK_CURRENT_TIME, &raw)) {
        GErrorPtr error(raw);
        return fail("Cannot open " + uri + ": " + error->message);
    }
    return Json();
#endif
}

std::string file_uri(const std::string& path) {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? uri.get() : std::string();
}

}  // namespace

bool openable_address(const std::string& url) {
    GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
    if (!scheme) return false;
    for (const char* allowed : {"http", "https", "mailto", "tel", "file"})
        if (g_ascii_strcasecmp(scheme.get(), allowed) == 0) return true;
    return false;
}

void register_opener_commands(CommandRegistry& registry, Shell& shell) {
    registry.add({"opener.open_url", {{"url", ArgType::String}},
                  CommandRegistry::at_once([&shell](const Json& args) -> Result<Json> {
                      const auto url = args["url"].get<std::string>();
                      if (!openable_address(url))
                          return fail("Cannot open addresses of this kind: " + url);
                      return launch(shell, url);
                  })});
    registry.add({"opener.open_path", {{"path", ArgType::String}},
                  CommandRegistry::at_once([&shell](const Json& args) -> Result<Json> {
                      const auto path = args["path"].get<std::string>();
                      // A relative path would depend on the process's working directory. The
                      // existence test follows symbolic links, so a dangling link is reported as
                      // missing.
                      if (path.empty() || path.front() != '/' ||
                          !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
                          return fail("Cannot open " + path + ": no such file or folder");
                      return launch(shell, file_uri(path));
                  })});
    // Registered with a Reply instead of at_once, because the file manager's answer arrives after
    // this function has returned.
    registry.add({"opener.reveal", {{"path", ArgType::String}},
                  [&shell](const Json& args, Reply reply) {
                      const auto path = args["path"].get<std::string>();
                      if (path.empty() || path.front() != '/' ||
                          !g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
                          reply(fail("Cannot reveal " + path + ": no such file or folder"));
                          return;
                      }
#if TINDRA_TEST_SEAMS
                      shell.seams.opened.push_back(Json{{"reveal", path}});
                      reply(Json());
#else
                      // The file manager's own interface selects the item; without one, the
                      // folder that holds it opens instead.
                      struct Pending {
                          Shell* shell;
                          std::string path;
                          Reply reply;
                      };
                      // The Reply is moved in here, so from this point on each answer goes through
                      // pending.
                      auto* pending = new Pending{&shell, path, std::move(reply)};
                      GVariantBuilder uris;
                      g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
                      // ShowItems takes a list of URIs; this one holds a single entry, copied by
                      // the builder.
                      g_variant_builder_add(&uris, "s", file_uri(path).c_str());
                      GError* bus_error = nullptr;
                      GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error);
                      if (!bus) {
                          g_error_free(bus_error);
                          // Without a call to consume it, the builder has to be cleared by hand;
                          // on the normal path g_variant_new takes its contents.
                          g_variant_builder_clear(&uris);
                          GCharPtr folder(g_path_get_dirname(path.c_str()));
                          pending->reply(launch(shell, file_uri(folder.get())));
                          delete pending;
                          return;
                      }
                      // Returns at once. After 5000 milliseconds without an answer the call fails,
                      // and the callback opens the folder instead.
                      g_dbus_connection_call(
                          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                          "org.freedesktop.FileManager1", "ShowItems",
                          g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                          nullptr,
                          +[](GObject* source, GAsyncResult* result, gpointer data) {
                              // Frees the request on both the success and the fallback path.
                              std::unique_ptr<Pending> owned(static_cast<Pending*>(data));
                              GError* call_error = nullptr;
                              GVariant* answer = g_dbus_connection_call_finish(
                                  G_DBUS_CONNECTION(source), result, &call_error);
                              if (answer) {
                                  g_variant_unref(answer);
                                  owned->reply(Json());
                                  return;
                              }
                              g_error_free(call_error);
                              GCharPtr folder(g_path_get_dirname(owned->path.c_str()));
                              // The outcome of opening the folder becomes the reply, so the page
                              // sees an error only if the fallback fails as well.
                              owned->reply(launch(*owned->shell, file_uri(folder.get())));
                          },
                          pending);
                      // Drops the reference from g_bus_get_sync; the call in progress keeps its
                      // own.
                      g_object_unref(bus);
#endif
                  }});
}

}  // namespace tindra
