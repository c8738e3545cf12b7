/*
 * Compiled only when the test seams are switched on, this registers commands through which a test
 * fills and reads the seams in Shell, and lets a WebDriver session use the existing window.
 * Printing is redirected in two steps: the settings are preset to a PDF file, then a timer
 * confirms the print dialog once it is visible. The hidden-view print job and the page's own
 * printing share that path through preset_print_to_file.
 */
#include "host/test_seams.hpp"

#if TINDRA_TEST_SEAMS

#include <gtk/gtkunixprint.h>

#include "core/app_identity.hpp"
#include "host/gobject_ptr.hpp"
#include "host/system_theme.hpp"

namespace tindra {

// Repeats the names registered by the two functions below, five in the first and one in the
// second, so a new command has to be entered in both places.
std::set<std::string> test_operations() {
    return {"test.queue_dialog_answers", "test.dialog_requests", "test.opened",
            "test.set_print_output", "test.set_system_dark", "test.set_update_source"};
}

// The handlers keep a reference to shell, which must outlive the registry's use of them.
void register_test_commands(CommandRegistry& registry, Shell& shell) {
    registry.add({"test.queue_dialog_answers", {{"answers", ArgType::Any}},
                  CommandRegistry::at_once([&shell](const Json& args) -> Result<Json> {
                      if (!args["answers"].is_array()) return fail("answers must be a list");
                      // Answers are added behind those still waiting: queueing one and then two
                      // leaves three. Anything but a list is refused before the queue is touched.
                      for (const auto& answer : args["answers"])
                          shell.seams.dialog_answers.push_back(answer);
                      return Json();
                  })});
    registry.add({"test.dialog_requests", {},
                  CommandRegistry::at_once([&shell](const Json&) -> Result<Json> {
                      // Returns a copy and clears nothing, so a second call still shows the
                      // earlier requests.
                      return shell.seams.dialog_requests;
                  })});
    registry.add({"test.opened", {}, CommandRegistry::at_once([&shell](const Json&) -> Result<Json> {
                      return shell.seams.opened;
                  })});
    // Stands in for the desktop switching between light and dark appearance.
    registry.add({"test.set_system_dark", {{"dark", ArgType::Boolean}},
                  CommandRegistry::at_once([](const Json& args) -> Result<Json> {
                      apply_system_appearance(args["dark"].get<bool>());
                      return Json();
                  })});
    registry.add({"test.set_print_output", {{"path", ArgType::String}},
                  CommandRegistry::at_once([&shell](const Json& args) -> Result<Json> {
                      // An empty path turns the redirection off again, since preset_print_to_file
                      // does nothing then.
                      shell.seams.print_output = args["path"].get<std::string>();
                      return Json();
                  })});
}

void register_update_test_commands(CommandRegistry& registry, UpdateService& updates) {
    registry.add({"test.set_update_source",
                  {{"endpoint", ArgType::String}, {"publicKey", ArgType::String}},
                  CommandRegistry::at_once([&updates](const Json& args) -> Result<Json> {
                      UpdateSource source{args["endpoint"].get<std::string>(),
                                          args["publicKey"].get<std::string>(), {}};
                      // Must be set before the source is moved into the service.
                      source.policy.allow_loopback_http = true;
                      updates.set_source(std::move(source));
                      return Json();
                  })});
}

// WebKit's driver sets this variable for the program it launches. Only its presence counts, so an
// empty value is enough.
bool started_by_webdriver() { return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr; }

void enable_automation(WebKitWebContext* context, Shell& shell) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, kPackageName);
                         webkit_application_info_set_version(info, 1, 0, 0);
                         webkit_automation_session_set_application_info(session, info);
                         // The session keeps what it needs of the information, so this reference
                         // can go.
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer data)
                                                         -> WebKitWebView* {
                                              // Hands out the window's existing view instead of
                                              // making a new one, so the test drives the real
                                              // interface. The view is read when the session asks
                                              // for it, not when automation is enabled.
                                              return static_cast<Shell*>(data)->view;
                                          }),
                                          data);
                     }),
                     &shell);
}

namespace {

// Runs every 100 ms until it finds a visible print dialog: CONTINUE keeps the timer going, REMOVE
// ends it after the response.
gboolean accept_print_dialog(gpointer) {
    GList* toplevels = gtk_window_list_toplevels();
    bool found = false;
    for (GList* item = toplevels; item; item = item->next) {
        if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
            found = true;
        }
    }
    // GTK gives away the list but not the windows in it, so only the list is freed.
    g_list_free(toplevels);
    return found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace

// Answers whether printing was redirected. On false the settings are unchanged and no timer was
// started, so the dialog waits for a person.
bool preset_print_to_file(Shell& shell, GtkPrintSettings* settings) {
    if (shell.seams.print_output.empty()) return false;
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    GCharPtr uri(g_filename_to_uri(shell.seams.print_output.c_str(), nullptr, nullptr));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    // The dialog shows next; answer it like a person pressing Print.
    g_timeout_add(100, accept_print_dialog, nullptr);
    return true;
}

// The view must exist by now, as the handler is connected to it.
void attach_print_to_file(Shell& shell) {
    g_signal_connect(shell.view, "print",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation,
                                    gpointer data) -> gboolean {
                         // WebKit shows its dialog for the frame that asked.
                         GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
                         if (preset_print_to_file(*static_cast<Shell*>(data), settings.get()))
                             webkit_print_operation_set_print_settings(operation, settings.get());
                         // FALSE lets WebKit go on and show its dialog, which the timer then
                         // confirms; TRUE would suppress the dialog.
                         return FALSE;
                     }),
                     &shell);
}

}  // namespace tindra

#endif
