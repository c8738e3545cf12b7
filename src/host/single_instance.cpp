/*
 * Registers the application on the session bus and splits on the outcome: the first start gets the
 * object back to run its main loop, a later one forwards its arguments and gets null. Plain
 * activation and opened files both end in the same callback.
 */
#include "host/single_instance.hpp"

#include "core/app_identity.hpp"
#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

// Files without a local path are skipped, so the result can be shorter than count or empty; an
// empty list then looks like a plain activation.
std::vector<std::string> local_paths(GFile** files, gint count) {
    std::vector<std::string> paths;
    for (gint i = 0; i < count; ++i) {
        GCharPtr path(g_file_get_path(files[i]));
        if (path) paths.emplace_back(path.get());
    }
    return paths;
}

}  // namespace

GtkApplication* claim_single_instance(int argc, char** argv, int& handed_status) {
    GtkApplication* app = gtk_application_new(kIdentifier, G_APPLICATION_HANDLES_OPEN);
    GError* raw_error = nullptr;
    // GLib runs a program alone when there is no session bus at all; a bus that refuses the
    // name is treated the same way.
    if (!g_application_register(G_APPLICATION(app), nullptr, &raw_error)) {
        GErrorPtr error(raw_error);
        g_object_unref(app);
        // A non-unique application claims no name and is never remote, so this start goes on as
        // the first one.
        app = gtk_application_new(kIdentifier,
                                  GApplicationFlags(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_NON_UNIQUE));
        g_application_register(G_APPLICATION(app), nullptr, nullptr);
    }
    if (!g_application_get_is_remote(G_APPLICATION(app))) return app;
    // The running program gets the files (or just the request to show itself) over the bus.
    handed_status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return nullptr;
}

// The handlers hold the address of the parameter show. That works because g_application_run
// blocks, and they are disconnected before the function returns.
void run_single_instance(GtkApplication* app, int argc, char** argv, ShowWindow show) {
    g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                         (*static_cast<ShowWindow*>(data))({});
                     }), &show);
    g_signal_connect(app, "open", G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*,
                                                 gpointer data) {
                         (*static_cast<ShowWindow*>(data))(local_paths(files, count));
                     }), &show);
    g_application_run(G_APPLICATION(app), argc, argv);
    g_signal_handlers_disconnect_by_data(app, &show);
}

void release_single_instance() {
    GApplication* app = g_application_get_default();
    GDBusConnection* bus = app ? g_application_get_dbus_connection(app) : nullptr;
    if (!bus) return;
    // Waits up to 2000 ms for the answer, so that the name is normally free before the caller
    // starts the next program. Errors are ignored.
    GVariant* answer = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", kIdentifier), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (answer) g_variant_unref(answer);
}

}  // namespace tindra
