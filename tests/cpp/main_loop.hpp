#pragma once
// Runs the default GLib main context from a test, as the host's main loop would, until a condition
// holds or time runs out.

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>

namespace tindra {

// True when done() held before the timeout.
inline bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto timed_out = std::make_shared<bool>(false);
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    auto* flag = new std::shared_ptr<bool>(timed_out);
    g_source_set_callback(
        timer,
        [](gpointer data) {
            **static_cast<std::shared_ptr<bool>*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        flag, [](gpointer data) { delete static_cast<std::shared_ptr<bool>*>(data); });
    g_source_attach(timer, g_main_context_default());
    // Wakes the loop now and then, for conditions that change off the main thread.
    GSource* poll = g_timeout_source_new(10);
    g_source_set_callback(
        poll, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(poll, g_main_context_default());
    while (!done() && !*timed_out) g_main_context_iteration(g_main_context_default(), TRUE);
    for (GSource* source : {timer, poll}) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    return done();
}

inline void spin_for(std::chrono::milliseconds time) {
    spin_until([] { return false; }, time);
}

}  // namespace tindra
