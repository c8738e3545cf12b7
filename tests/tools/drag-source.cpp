// A small window that offers files as a drag source, for tests that drag files onto the
// application under Xvfb with xdotool.
//
//   drag-source <file> [x y] [<more files>...]
//
// The window (200×80) is placed at x, y (default 10, 5). Once it is on screen it prints
// "ready <x> <y> <width> <height>" on stdout, so that the caller knows where to press the
// mouse; it prints "sent <uri>" when a target asks for the data and "end" when a drag ends.
// It quits by itself after a minute so that a test that dies cannot leave it behind.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 80;
constexpr guint kLifetimeSeconds = 60;

struct Source {
    std::vector<std::string> uris;
    GtkWidget* window = nullptr;
    bool announced = false;
};

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint,
                      gpointer data) {
    auto* source = static_cast<Source*>(data);
    std::vector<gchar*> uris;
    for (auto& uri : source->uris) uris.push_back(const_cast<gchar*>(uri.c_str()));
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(selection, uris.data());
    for (auto& uri : source->uris) std::printf("sent %s\n", uri.c_str());
    std::fflush(stdout);
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) {
    std::printf("end\n");
    std::fflush(stdout);
}

// The position is only final once the X server has mapped the window; report it from there.
gboolean on_map(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* source = static_cast<Source*>(data);
    if (source->announced) return FALSE;
    source->announced = true;
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    std::printf("ready %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(widget),
                gtk_widget_get_allocated_height(widget));
    std::fflush(stdout);
    return FALSE;
}

bool is_number(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

std::string uri_of(const char* path) {
    GFile* file = g_file_new_for_commandline_arg(path);
    gchar* uri = g_file_get_uri(file);
    g_object_unref(file);
    std::string result = uri;
    g_free(uri);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file> [x y] [<more files>...]\n", argv[0]);
        return 2;
    }
    const bool placed = argc >= 4 && is_number(argv[2]) && is_number(argv[3]);
    Source source;
    source.uris.push_back(uri_of(argv[1]));
    for (int i = placed ? 4 : 2; i < argc; ++i) source.uris.push_back(uri_of(argv[i]));
    const int x = placed ? std::atoi(argv[2]) : 10;
    const int y = placed ? std::atoi(argv[3]) : 5;

    source.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(source.window);
    gtk_window_set_title(window, "drag source");
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_widget_set_size_request(source.window, kWidth, kHeight);
    gtk_window_move(window, x, y);

    // An event box so that the whole window, not only the label's text, starts the drag.
    GtkWidget* box = gtk_event_box_new();
    GtkWidget* label = gtk_label_new(argv[1]);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_START);
    gtk_container_add(GTK_CONTAINER(box), label);
    gtk_container_add(GTK_CONTAINER(source.window), box);

    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), &source);
    g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), &source);
    g_signal_connect(source.window, "map-event", G_CALLBACK(on_map), &source);
    g_signal_connect(source.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_timeout_add_seconds(kLifetimeSeconds, +[](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);

    gtk_widget_show_all(source.window);
    gtk_main();
    return 0;
}
