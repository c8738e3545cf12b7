/*
 * Registers the commands through which the page controls the window, the process and its own
 * events. Handlers that need the shell or the event sink capture it by reference, so both must
 * outlive the registry's use. Window commands look up the window when they run, not when they are
 * registered, so registration can come before the window exists. Exit and restart leave their
 * outcome in the shell, where run_until_closed reads it after the main loop.
 */
#include "host/window_service.hpp"

#include <string>
#include <vector>

#include "core/app_identity.hpp"
#include "core/program_path.hpp"
#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

// Dark when the prefer-dark setting is on or the theme's name ends in a dark suffix:
// "Adwaita-dark" and "Adwaita:dark" count, "Adwaita-darker" does not. Without a settings object
// the answer is light.
bool window_prefers_dark() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    // g_object_get returns a newly allocated string that the caller must free; name takes its own
    // copy of it.
    GCharPtr owned(theme_name);
    const std::string name = theme_name ? theme_name : "";
    return prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
}

// Turns a missing window into an error result, so fn can rely on a non-null pointer.
Result<Json> with_window(Shell& shell, const std::function<Json(GtkWindow*)>& fn) {
    if (!shell.window) return fail("The window is not open.");
    return fn(shell.window);
}

}  // namespace

void quit_application(Shell& shell, int status) {
    // Stored before quitting, because run_until_closed returns this value once the loop has ended.
    // Without a default application only the status is recorded.
    shell.exit_status = status;
    if (GApplication* app = g_application_get_default()) g_application_quit(app);
}

void register_process_commands(CommandRegistry& registry, Shell& shell) {
    // The code may be left out, which means status 0.
    registry.add({"process.exit", {{"code", ArgType::Integer, false}},
                  CommandRegistry::at_once([&shell](const Json& args) -> Result<Json> {
                      quit_application(shell, args.value("code", 0));
                      return Json();
                  })});
    // The window closes the way a person closes it (the page's leave guard and session saving
    // run); once the main loop has ended, the program starts again in place of this process.
    registry.add({"process.restart", {},
                  CommandRegistry::at_once([&shell](const Json&) -> Result<Json> {
                      // Checked before anything changes: on failure the page gets the error, the
                      // window stays open and no restart is requested.
                      if (restart_command_line().empty())
                          return fail("Cannot find the program to start again.");
                      // Read after the main loop has ended, where it makes run call start_again
                      // instead of returning the status.
                      shell.restart_requested = true;
                      if (shell.window)
                          gtk_window_close(shell.window);
                      else
                          quit_application(shell, 0);
                      return Json();
                  })});
}

void register_window_commands(CommandRegistry& registry, Shell& shell, EventSink& events) {
    auto constant = [](std::string value) {
        return CommandRegistry::at_once([value](const Json&) -> Result<Json> { return Json(value); });
    };
    registry.add({"app.version", {}, constant(kVersion)});
    registry.add({"app.name", {}, constant(kProductName)});
    registry.add({"app.identifier", {}, constant(kIdentifier)});

    // Wraps a window action so that its command fails when there is no window. fn is copied
    // because the handler outlives this function; the inner lambda can use references because
    // with_window calls it before returning.
    auto window_op = [&shell](std::function<Json(GtkWindow*, const Json&)> fn) {
        return CommandRegistry::at_once([&shell, fn](const Json& args) -> Result<Json> {
            return with_window(shell, [&](GtkWindow* window) { return fn(window, args); });
        });
    };
    registry.add({"window.title", {}, window_op([](GtkWindow* w, const Json&) {
                      const char* title = gtk_window_get_title(w);
                      // GTK gives null for a window without a title; the page then gets an empty
                      // string.
                      return Json(title ? title : "");
                  })});
    registry.add({"window.set_title", {{"title", ArgType::String}},
                  window_op([](GtkWindow* w, const Json& args) {
                      gtk_window_set_title(w, args["title"].get<std::string>().c_str());
                      return Json();
                  })});
    registry.add({"window.inner_size", {}, window_op([](GtkWindow* w, const Json&) {
                      int width = 0, height = 0;
                      gtk_window_get_size(w, &width, &height);
                      return Json{{"width", width}, {"height", height}};
                  })});
    registry.add({"window.set_size",
                  {{"width", ArgType::Integer}, {"height", ArgType::Integer}},
                  window_op([](GtkWindow* w, const Json& args) {
                      // gtk_window_resize needs sizes above zero, so a request for 0 by -5 becomes
                      // 1 by 1.
                      gtk_window_resize(w, std::max(1, args["width"].get<int>()),
                                        std::max(1, args["height"].get<int>()));
                      return Json();
                  })});
    registry.add({"window.minimize", {}, window_op([](GtkWindow* w, const Json&) {
                      gtk_window_iconify(w);
                      return Json();
                  })});
    registry.add({"window.toggle_maximize", {}, window_op([](GtkWindow* w, const Json&) {
                      // The state is the one GTK last learned from the window manager, and the
                      // change is only a request, so window.is_maximized asked right afterwards
                      // may still give the old answer.
                      if (gtk_window_is_maximized(w))
                          gtk_window_unmaximize(w);
                      else
                          gtk_window_maximize(w);
                      return Json();
                  })});
    registry.add({"window.is_maximized", {}, window_op([](GtkWindow* w, const Json&) {
                      // gboolean is an integer; without the cast the page would get 1 or 0 instead
                      // of true or false.
                      return Json(static_cast<bool>(gtk_window_is_maximized(w)));
                  })});
    registry.add({"window.focus", {}, window_op([](GtkWindow* w, const Json&) {
                      gtk_window_present(w);
                      return Json();
                  })});
    registry.add({"window.close", {}, window_op([](GtkWindow* w, const Json&) {
                      // Acts like a click on the close button, so a delete-event handler can still
                      // keep the window open.
                      gtk_window_close(w);
                      return Json();
                  })});
    // Needs no window and reads the settings afresh on each call, so a changed theme shows in the
    // next answer.
    registry.add({"window.theme", {}, CommandRegistry::at_once([](const Json&) -> Result<Json> {
                      return Json(window_prefers_dark() ? "dark" : "light");
                  })});
    registry.add({"event.emit",
                  {{"event", ArgType::String}, {"payload", ArgType::Any, false}},
                  CommandRegistry::at_once([&events](const Json& args) -> Result<Json> {
                      // A payload that was left out goes out as a null value.
                      events.emit(args["event"].get<std::string>(),
                                  args.contains("payload") ? args["payload"] : Json());
                      return Json();
                  })});
}

}  // namespace tindra
