// Holds a file's text on the clipboard, for tests that paste with the keyboard under Xvfb.
//
//   clipboard-owner <file>
//
// Prints "ready" once it owns the clipboard and keeps it until it is ended; it quits by itself
// after two minutes so that a test that dies cannot leave it behind.

#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipboard-owner <file>\n");
        return 2;
    }
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(argv[1], &text, &length, nullptr)) {
        std::fprintf(stderr, "clipboard-owner: cannot read %s\n", argv[1]);
        return 1;
    }
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text,
                           static_cast<gint>(length));
    g_free(text);
    std::printf("ready\n");
    std::fflush(stdout);
    g_timeout_add_seconds(120, [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_main();
    return 0;
}
