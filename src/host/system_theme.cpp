/*
 * Reads the desktop's colour scheme from the settings portal over D-Bus and turns it into GTK's
 * prefer-dark setting. The calls form an asynchronous chain: the connection arrives in on_bus,
 * which subscribes to changes and asks for the current value. The answer and later changes both
 * end in apply_color_scheme, and a failure simply ends the chain.
 */
#include "host/system_theme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace tindra {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

// The portal's "color-scheme": 0 no preference, 1 prefer dark, 2 prefer light.
void apply_color_scheme(GVariant* value) {
    // Takes over the caller's reference. The value may be a variant inside a variant, so each
    // layer is opened and released until the number is left; 1 gives dark, 0 and 2 give light.
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        apply_system_appearance(g_variant_get_uint32(value) == 1);
    if (value) g_variant_unref(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply) return;  // no portal: GTK's own theme settings stay in charge
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    apply_color_scheme(value);
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer) {
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from parameters, but the value is a new reference:
    // apply_color_scheme consumes it, and the other branch must release it.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (g_strcmp0(name_space, "org.freedesktop.appearance") == 0 &&
        g_strcmp0(key, "color-scheme") == 0)
        apply_color_scheme(value);
    else if (value)
        g_variant_unref(value);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return;
    // Subscribing before reading means a change made in between is not missed.
    g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_changed, nullptr, nullptr);
    // The call does not start a portal that is not running; on_read then gets no reply.
    g_dbus_connection_call(bus, kPortal, kPath, kSettings, "Read",
                           g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr,
                           on_read, nullptr);
    // The subscription lives as long as the process: the connection is kept on purpose.
}

}  // namespace

void apply_system_appearance(bool dark) {
    // GTK has no default settings without a display, and then nothing is set.
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

void follow_system_appearance() {
    // Asynchronous, so a missing session bus never delays the window.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}

}  // namespace tindra
