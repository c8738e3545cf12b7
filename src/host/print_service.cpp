#include "host/print_service.hpp"

#include <memory>
#include <optional>
#include <string>

#include "core/print_job.hpp"
#include "host/gobject_ptr.hpp"
#include "host/test_seams.hpp"

namespace tindra {

namespace {

constexpr int kLayoutWidth = 800;
constexpr int kLayoutHeight = 600;

// The printer, paper and options chosen last, offered again by the next print dialog.
GObjectPtr<GtkPrintSettings>& remembered_settings() {
    static GObjectPtr<GtkPrintSettings> settings;
    return settings;
}

// One print request: the hidden view that holds the document, from its creation until the
// answer. Owns itself while it runs; finish() answers once and tears everything down.
class PrintJob {
public:
    PrintJob(Shell& shell, std::string title, Reply reply)
        : shell_(shell), title_(std::move(title)), reply_(std::move(reply)) {}
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    static void start(Shell& shell, const std::string& html, std::string title, Reply reply) {
        auto* job = new PrintJob(shell, std::move(title), std::move(reply));
        if (!job->create_view()) {
            job->finish(fail("The printing view could not be created."));
            return;
        }
        webkit_web_view_load_html(job->view_, html.c_str(), nullptr);
    }

private:
    bool create_view() {
        if (!shell_.view) return false;
        WebKitSettings* settings = webkit_settings_new_with_settings(
            "enable-javascript", FALSE, "enable-javascript-markup", FALSE, "enable-page-cache", FALSE,
            "enable-html5-local-storage", FALSE, "enable-html5-database", FALSE,
            "enable-webaudio", FALSE, "enable-webgl", FALSE, "enable-media", FALSE,
            "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
            "allow-universal-access-from-file-urls", FALSE, nullptr);
        const std::string policy(kPrintPagePolicy);
        GtkWidget* view = GTK_WIDGET(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(shell_.view),
            "settings", settings, "default-content-security-policy", policy.c_str(), nullptr));
        g_object_unref(settings);
        if (!view) return false;
        // Laid out off the screen: nobody sees this view, it only feeds the printer.
        holder_ = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(holder_), kLayoutWidth, kLayoutHeight);
        gtk_container_add(GTK_CONTAINER(holder_), view);
        gtk_widget_show_all(holder_);
        view_ = WEBKIT_WEB_VIEW(view);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
        g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
        return true;
    }

    // Only the document itself is shown; it may not navigate anywhere, not even by a refresh.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
            std::string(uri) == "about:blank") {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        if (event != WEBKIT_LOAD_FINISHED || job->load_failed_ || job->dialog_started_) return;
        job->dialog_started_ = true;
        // The dialog runs a loop of its own: not inside WebKit's signal.
        g_idle_add(+[](gpointer data) -> gboolean {
            static_cast<PrintJob*>(data)->run_dialog();
            return G_SOURCE_REMOVE;
        }, job);
    }

    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                   gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        job->load_failed_ = true;
        std::string why = error ? error->message : "unknown error";
        job->finish_later(fail("The document to print could not be loaded: " + why));
        return TRUE;
    }

    void run_dialog() {
        operation_.reset(webkit_print_operation_new(view_));
        GObjectPtr<GtkPrintSettings> settings(remembered_settings()
                                                  ? gtk_print_settings_copy(remembered_settings().get())
                                                  : gtk_print_settings_new());
        gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME,
                               print_file_basename(title_).c_str());
        webkit_print_operation_set_print_settings(operation_.get(), settings.get());
#if TINDRA_TEST_SEAMS
        preset_print_to_file(shell_, operation_.get());
#endif
        g_signal_connect(operation_.get(), "failed", G_CALLBACK(on_print_failed), this);
        g_signal_connect(operation_.get(), "finished", G_CALLBACK(on_print_finished), this);
        const WebKitPrintOperationResponse response =
            webkit_print_operation_run_dialog(operation_.get(), shell_.window);
        if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
            finish_later(Json(false));
            return;
        }
        remembered_settings().reset(
            gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation_.get())));
        // Printing goes on in the background; "finished" ends the job.
    }

    static void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        job->print_error_ = std::string("Printing failed: ") + (error ? error->message : "unknown error");
    }

    static void on_print_finished(WebKitPrintOperation*, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        if (job->print_error_) {
            job->finish_later(fail(*job->print_error_));
        } else {
            job->finish_later(Json(true));
        }
    }

    // Answers on a clean stack: the view and the operation may be inside their own signals.
    void finish_later(Result<Json> result) {
        if (answered_) return;
        answered_ = true;
        result_.emplace(std::move(result));
        g_idle_add(+[](gpointer data) -> gboolean {
            auto* job = static_cast<PrintJob*>(data);
            job->finish(std::move(*job->result_));
            return G_SOURCE_REMOVE;
        }, this);
    }

    void finish(Result<Json> result) {
        if (operation_) g_signal_handlers_disconnect_by_data(operation_.get(), this);
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
        operation_.reset();
        if (holder_) gtk_widget_destroy(holder_);
        reply_(std::move(result));
        delete this;
    }

    Shell& shell_;
    std::string title_;
    Reply reply_;
    GtkWidget* holder_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GObjectPtr<WebKitPrintOperation> operation_;
    bool load_failed_ = false;
    bool dialog_started_ = false;
    bool answered_ = false;
    std::optional<std::string> print_error_;
    std::optional<Result<Json>> result_;
};

}  // namespace

void register_print_commands(CommandRegistry& registry, Shell& shell) {
    registry.add({std::string(kPrintCommand), print_command_args(),
                  [&shell](const Json& args, Reply reply) {
                      PrintJob::start(shell, args["html"].get<std::string>(),
                                      args["title"].get<std::string>(), std::move(reply));
                  }});
}

}  // namespace tindra
