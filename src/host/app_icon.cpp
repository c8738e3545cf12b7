/*
 * Names the theme's icon when the theme has kIdentifier, and otherwise decodes the linked PNG and
 * hands GTK a list of sizes scaled from it.
 */
#include "host/app_icon.hpp"

#include "core/app_identity.hpp"
#include "host/gobject_ptr.hpp"

extern "C" {
extern const unsigned char tindra_app_icon_png[];
extern const unsigned char tindra_app_icon_png_end[];
}

namespace tindra {

namespace {

GdkPixbuf* embedded_icon() {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    const gsize size = static_cast<gsize>(tindra_app_icon_png_end - tindra_app_icon_png);
    const bool written = gdk_pixbuf_loader_write(loader.get(), tindra_app_icon_png, size, nullptr);
    // Close comes first in the test so that it runs even after a failed write: a loader must be
    // closed before its last reference goes.
    if (!gdk_pixbuf_loader_close(loader.get(), nullptr) || !written) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // The loader owns the pixbuf and is released on return, so the caller gets its own reference.
    return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

}  // namespace

void set_window_icon(GtkWindow* window) {
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kIdentifier)) {
        gtk_window_set_icon_name(window, kIdentifier);
        return;
    }
    GObjectPtr<GdkPixbuf> full(embedded_icon());
    if (!full) return;
    GList* icons = nullptr;
    for (int size : {16, 32, 48, 64, 128}) {
        icons = g_list_append(icons, gdk_pixbuf_scale_simple(full.get(), size, size, GDK_INTERP_HYPER));
    }
    // An extra reference, because g_list_free_full drops one per entry and full drops its own.
    icons = g_list_append(icons, g_object_ref(full.get()));
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}

}  // namespace tindra
