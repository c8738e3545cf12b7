#include "host/drop_target.hpp"

#include <string>

#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

struct DropState {
    EventSink* events = nullptr;
    bool inside = false;    // between the first motion and leave/drop
    bool entered = false;   // "enter" has gone out, so "over" and "leave" may follow
    bool dropping = false;  // a drop is waiting for its data
    guint pending_leave = 0;
};

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

Json paths_of(GtkSelectionData* data) {
    Json paths = Json::array();
    gchar** uris = gtk_selection_data_get_uris(data);
    if (!uris) return paths;
    for (gchar** uri = uris; *uri; ++uri) {
        GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
        if (path) paths.push_back(path.get());
    }
    g_strfreev(uris);
    return paths;
}

void emit(DropState* state, const char* type, Json extra = Json::object()) {
    Json payload = {{"type", type}};
    for (auto& [key, value] : extra.items()) payload[key] = value;
    state->events->emit("drag-drop", payload);
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
    auto* state = static_cast<DropState*>(data);
    if (state->pending_leave) {
        // GTK leaves and re-enters between widgets of the same window: not a real leave.
        g_source_remove(state->pending_leave);
        state->pending_leave = 0;
    }
    if (!state->inside) {
        state->inside = true;
        state->entered = false;
        // The paths are only known once the data arrives; "enter" is sent from there.
        gtk_drag_get_data(widget, context, uri_list(), time);
    } else if (state->entered) {
        emit(state, "over", {{"position", {{"x", x}, {"y", y}}}});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    auto* state = static_cast<DropState*>(data);
    // A drop is preceded by a leave: wait a moment to know which one this is.
    if (state->pending_leave) g_source_remove(state->pending_leave);
    state->pending_leave = g_timeout_add(
        50,
        +[](gpointer data) -> gboolean {
            auto* state = static_cast<DropState*>(data);
            state->pending_leave = 0;
            if (state->inside && !state->dropping) {
                state->inside = false;
                if (state->entered) emit(state, "leave");
                state->entered = false;
            }
            return G_SOURCE_REMOVE;
        },
        state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                 gpointer data) {
    auto* state = static_cast<DropState*>(data);
    state->dropping = true;
    gtk_drag_get_data(widget, context, uri_list(), time);
    return TRUE;
}

void on_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
             guint, guint time, gpointer data) {
    auto* state = static_cast<DropState*>(data);
    Json paths = paths_of(selection);
    const Json position = {{"x", x}, {"y", y}};
    if (state->dropping) {
        // A quick release can bring the drop before the data asked for at the first motion:
        // the page still sees "enter" first. The later, second answer finds no drag and is
        // ignored.
        if (!state->entered) emit(state, "enter", {{"paths", paths}, {"position", position}});
        state->dropping = false;
        state->inside = false;
        state->entered = false;
        if (state->pending_leave) {
            g_source_remove(state->pending_leave);
            state->pending_leave = 0;
        }
        emit(state, "drop", {{"paths", paths}, {"position", position}});
        gtk_drag_finish(context, TRUE, FALSE, time);
        return;
    }
    if (state->inside && !state->entered) {
        state->entered = true;
        emit(state, "enter", {{"paths", paths}, {"position", position}});
    }
}

}  // namespace

void attach_drop_target(Shell& shell, EventSink& events) {
    static DropState state;
    state.events = &events;
    // WebKit's own drop handling would swallow the drop or navigate to the file: take it over.
    gtk_drag_dest_unset(GTK_WIDGET(shell.view));
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // With the view no longer a drop target, drags over it reach the window.
    GtkWidget* window = GTK_WIDGET(shell.window);
    gtk_drag_dest_set(window, GtkDestDefaults(0), targets, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-motion", G_CALLBACK(on_motion), &state);
    g_signal_connect(window, "drag-leave", G_CALLBACK(on_leave), &state);
    g_signal_connect(window, "drag-drop", G_CALLBACK(on_drop), &state);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), &state);
}

}  // namespace tindra
