/*
 * A print request becomes a heap object that deletes itself once it has answered. The HTML loads
 * into a scriptless view in an offscreen window, and when loading ends an idle callback runs GTK's
 * print dialog. GTK's paginate signal then polls a small state machine: the first call starts a
 * WebKit print into a temporary PDF, later calls wait for it. Poppler opens that PDF, and its
 * pages are drawn one by one onto the printer's context with the running lines on top. The printer
 * settings and paper of a successful print stay in one process-wide store for the next request.
 */
#include "host/print_service.hpp"

#include <glib/gstdio.h>
#include <poppler.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "core/print_job.hpp"
#include "host/gobject_ptr.hpp"
#include "host/running_lines.hpp"
#include "host/test_seams.hpp"

namespace tindra {

namespace {

// This size only gives the offscreen window a definite area; the printed layout follows the page
// setup handed to the print operation.
constexpr int kLayoutWidth = 800;
constexpr int kLayoutHeight = 600;

// The printer, options and paper chosen last, offered again by the next print dialog.
struct Remembered {
    GObjectPtr<GtkPrintSettings> settings;
    GObjectPtr<GtkPageSetup> page_setup;
};
// Both pointers start out null, which print() takes as nothing chosen yet. They are replaced only
// after a run that ended in APPLY, so a cancelled or failed print keeps the earlier choice.
Remembered& remembered() {
    static Remembered chosen;
    return chosen;
}

// The printer name selects GTK's file backend and the URI its target, so WebKit can print without
// asking anyone. The path must be absolute: g_filename_to_uri gives null for a relative one.
GObjectPtr<GtkPrintSettings> print_to_pdf_file(const std::string& path) {
    GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.get(), "Print to File");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    return settings;
}

// One print request, from the hidden view that holds the document to the answer.
//
// WebKit prints a fixed element once, not on every page, so the document cannot carry its own
// running lines to every page. Instead the job runs the print dialog itself; once the person has
// chosen printer and paper, WebKit lays the document out on that paper into a scratch PDF, and
// each of its pages goes to the printer with the running header and footer drawn in the margins.
class PrintJob {
public:
    PrintJob(Shell& shell, std::string title, std::string subtitle, Reply reply)
        : shell_(shell), title_(std::move(title)), subtitle_(std::move(subtitle)), reply_(std::move(reply)) {}
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Owns itself until it has answered.
    static void start(Shell& shell, const std::string& html, std::string title, std::string subtitle,
                      Reply reply) {
        // No smart pointer holds the job. Each way through it has to end in finish() once, which
        // deletes it and sends the reply.
        auto* job = new PrintJob(shell, std::move(title), std::move(subtitle), std::move(reply));
        if (!job->create_view()) {
            job->finish(fail("The printing view could not be created."));
            return;
        }
        // Without a base address WebKit loads the text as about:blank, the one address
        // on_decide_policy lets through.
        webkit_web_view_load_html(job->view_, html.c_str(), nullptr);
    }

    // The handlers go first, because destroying the window takes the view with it and a late
    // signal would reach a job being torn down. The scratch file is removed here after success,
    // failure and cancellation alike.
    ~PrintJob() {
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
        if (layout_run_) g_signal_handlers_disconnect_by_data(layout_run_.get(), this);
        if (holder_) gtk_widget_destroy(holder_);
        if (!scratch_.empty()) g_unlink(scratch_.c_str());
    }

private:
    // Moves forward only: NotStarted, Running, then Done or Failed. on_paginate acts on it;
    // start_layout and the two WebKit callbacks advance it.
    enum class Layout { NotStarted, Running, Done, Failed };

    // Needs the main view, whose web context it borrows. When it returns false, holder_ and view_
    // are still null, so the destructor has nothing to take down.
    bool create_view() {
        if (!shell_.view) return false;
        WebKitSettings* settings = webkit_settings_new_with_settings(
            "enable-javascript", FALSE, "enable-javascript-markup", FALSE, "enable-page-cache", FALSE,
            "enable-html5-local-storage", FALSE, "enable-html5-database", FALSE,
            "enable-webaudio", FALSE, "enable-webgl", FALSE, "enable-media", FALSE,
            "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
            "allow-universal-access-from-file-urls", FALSE, nullptr);
        const std::string policy(kPrintPagePolicy);
        // The web context and the default content security policy can be set only at construction,
        // hence g_object_new with properties instead of a plain constructor call.
        GtkWidget* view = GTK_WIDGET(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(shell_.view),
            "settings", settings, "default-content-security-policy", policy.c_str(), nullptr));
        // The view holds a reference of its own to the settings by now.
        g_object_unref(settings);
        if (!view) return false;
        // Laid out off the screen: nobody sees this view, it only feeds the printer.
        holder_ = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(holder_), kLayoutWidth, kLayoutHeight);
        // A new widget has a floating reference, which the container takes over. The window
        // therefore owns the view, and destroying holder_ is enough to free both.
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
        // FALSE leaves the decision to WebKit's default. The cast below is valid only for the
        // navigation and new-window types, so responses must leave before it.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The type is tested as well as the address, so a new window is refused even for
        // about:blank.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
            std::string(uri) == "about:blank") {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        // WebKit also reports FINISHED after a failed load. The flag lets whichever signal comes
        // first end the load; a second idle callback would run on a deleted job.
        if (event != WEBKIT_LOAD_FINISHED || job->load_ended_) return;
        job->load_ended_ = true;
        // The dialog runs a loop of its own: not inside WebKit's signal.
        g_idle_add(+[](gpointer data) -> gboolean {
            auto* job = static_cast<PrintJob*>(data);
            // print() returns only when the dialog and the printing are over, and finish() deletes
            // the job, so nothing may use it afterwards.
            job->finish(job->print());
            return G_SOURCE_REMOVE;
        }, job);
    }

    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        // TRUE tells WebKit the failure is handled, which keeps its own error page out of the
        // view.
        if (job->load_ended_) return TRUE;
        job->load_ended_ = true;
        // The error belongs to the signal and is gone when the idle callback runs, so its text is
        // copied into the job.
        job->failure_ = std::string("The document to print could not be loaded: ") +
                        (error ? error->message : "unknown error");
        g_idle_add(+[](gpointer data) -> gboolean {
            auto* job = static_cast<PrintJob*>(data);
            job->finish(fail(job->failure_));
            return G_SOURCE_REMOVE;
        }, job);
        return TRUE;
    }

    // Shows the print dialog and prints; answers true once printed, false when cancelled.
    Result<Json> print() {
        GObjectPtr<GtkPrintOperation> operation(gtk_print_operation_new());
        gtk_print_operation_set_job_name(operation.get(), title_.c_str());
        // Full page puts the origin at the corner of the sheet instead of the printable area. The
        // scratch pages are whole sheets with their margins included, so they would be shifted and
        // shrunk otherwise.
        gtk_print_operation_set_use_full_page(operation.get(), TRUE);
        gtk_print_operation_set_unit(operation.get(), GTK_UNIT_POINTS);
        gtk_print_operation_set_embed_page_setup(operation.get(), TRUE);
        if (remembered().page_setup)
            gtk_print_operation_set_default_page_setup(operation.get(), remembered().page_setup.get());

        // A copy, so that what is set for this job does not alter the remembered settings if the
        // dialog is cancelled.
        GObjectPtr<GtkPrintSettings> settings(remembered().settings
                                                  ? gtk_print_settings_copy(remembered().settings.get())
                                                  : gtk_print_settings_new());
        gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME,
                               print_file_basename(title_).c_str());
#if TINDRA_TEST_SEAMS
        preset_print_to_file(shell_, settings.get());
#endif
        gtk_print_operation_set_print_settings(operation.get(), settings.get());

        g_signal_connect(operation.get(), "paginate", G_CALLBACK(on_paginate), this);
        g_signal_connect(operation.get(), "draw-page", G_CALLBACK(on_draw_page), this);

        GError* raw_error = nullptr;
        // This blocks but keeps a main loop running, which is what lets WebKit's layout signals
        // arrive between two paginate calls.
        const GtkPrintOperationResult result = gtk_print_operation_run(
            operation.get(), GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, shell_.window, &raw_error);
        GErrorPtr error(raw_error);
        g_signal_handlers_disconnect_by_data(operation.get(), this);

        if (result == GTK_PRINT_OPERATION_RESULT_ERROR)
            return fail(std::string("Printing failed: ") + (error ? error->message : "unknown error"));
        // A failed layout cancels the operation, so the result alone looks like a cancellation.
        // Testing layout_ before the result makes it answer an error instead of false.
        if (layout_ == Layout::Failed) return fail(failure_);
        if (result != GTK_PRINT_OPERATION_RESULT_APPLY) return Json(false);
        remembered().settings.reset(gtk_print_settings_copy(gtk_print_operation_get_print_settings(operation.get())));
        if (chosen_page_) remembered().page_setup.reset(gtk_page_setup_copy(chosen_page_.get()));
        return Json(true);
    }

    // Called again and again until it answers TRUE: lays the document out once on the paper the
    // person chose, then tells how many pages that gave.
    static gboolean on_paginate(GtkPrintOperation* operation, GtkPrintContext* context, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        // For a document of three pages: the first call starts the layout and answers FALSE,
        // further calls answer FALSE while it runs, then the count is set to 3 and on_draw_page
        // gets the numbers 0, 1 and 2.
        switch (job->layout_) {
            case Layout::NotStarted:
                job->start_layout(gtk_print_context_get_page_setup(context));
                return FALSE;
            case Layout::Running:
                return FALSE;
            case Layout::Done:
                gtk_print_operation_set_n_pages(operation, poppler_document_get_n_pages(job->pages_.get()));
                return TRUE;
            case Layout::Failed:
                gtk_print_operation_cancel(operation);
                return TRUE;
        }
        return TRUE;
    }

    void start_layout(GtkPageSetup* chosen) {
        layout_ = Layout::Running;
        GError* raw_error = nullptr;
        gchar* path = nullptr;
        const int fd = g_file_open_tmp("tindra-print-XXXXXX.pdf", &path, &raw_error);
        GErrorPtr error(raw_error);
        GCharPtr owned_path(path);
        if (fd < 0) {
            layout_failed("no scratch file for printing");
            return;
        }
        // Only the reserved name is needed, since WebKit writes the PDF by its path.
        close(fd);
        // From here on the destructor removes the file, even if the layout fails.
        scratch_ = path;

        // Two copies with different uses: chosen_page_ keeps the person's own margins for the next
        // dialog, while page gets the document's margins, which leave room for the running lines.
        chosen_page_.reset(gtk_page_setup_copy(chosen));
        GObjectPtr<GtkPageSetup> page(gtk_page_setup_copy(chosen));
        const PrintedPageLayout& margins = kPrintedPage;
        gtk_page_setup_set_top_margin(page.get(), margins.top, GTK_UNIT_MM);
        gtk_page_setup_set_right_margin(page.get(), margins.right, GTK_UNIT_MM);
        gtk_page_setup_set_bottom_margin(page.get(), margins.bottom, GTK_UNIT_MM);
        gtk_page_setup_set_left_margin(page.get(), margins.left, GTK_UNIT_MM);

        layout_run_.reset(webkit_print_operation_new(view_));
        webkit_print_operation_set_page_setup(layout_run_.get(), page.get());
        webkit_print_operation_set_print_settings(layout_run_.get(), print_to_pdf_file(scratch_).get());
        g_signal_connect(layout_run_.get(), "failed", G_CALLBACK(on_layout_failed), this);
        g_signal_connect(layout_run_.get(), "finished", G_CALLBACK(on_layout_finished), this);
        // The outcome arrives through the signals connected above; until then layout_ stays
        // Running.
        webkit_print_operation_print(layout_run_.get());
    }

    static void on_layout_failed(WebKitPrintOperation*, GError* error, gpointer data) {
        static_cast<PrintJob*>(data)->layout_failed(error ? error->message : "unknown error");
    }

    static void on_layout_finished(WebKitPrintOperation*, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        // WebKit emits "finished" after "failed" too. Leaving here keeps the Failed state and its
        // message.
        if (job->layout_ != Layout::Running) return;
        GError* raw_error = nullptr;
        GCharPtr uri(g_filename_to_uri(job->scratch_.c_str(), nullptr, &raw_error));
        // Runs only if the conversion above succeeded, so raw_error is still null, as GLib
        // requires. A PDF that opens but has no pages leaves it null as well, hence the fallback
        // text below.
        if (uri) job->pages_.reset(poppler_document_new_from_file(uri.get(), nullptr, &raw_error));
        GErrorPtr error(raw_error);
        if (!job->pages_ || poppler_document_get_n_pages(job->pages_.get()) < 1) {
            job->layout_failed(error ? error->message : "the document laid out to no page");
            return;
        }
        job->layout_ = Layout::Done;
    }

    void layout_failed(const std::string& why) {
        layout_ = Layout::Failed;
        failure_ = "Printing failed: " + why;
    }

    static void on_draw_page(GtkPrintOperation*, GtkPrintContext* context, gint number, gpointer data) {
        auto* job = static_cast<PrintJob*>(data);
        // GTK and Poppler both count pages from 0, so the number passes through unchanged.
        GObjectPtr<PopplerPage> page(poppler_document_get_page(job->pages_.get(), number));
        if (!page) return;
        cairo_t* cr = gtk_print_context_get_cairo_context(context);
        double width = 0;
        double height = 0;
        poppler_page_get_size(page.get(), &width, &height);
        cairo_save(cr);
        // The context counts in points already (the operation's unit), whatever its resolution.
        const double scale = width > 0 ? gtk_print_context_get_width(context) / width : 1;
        // One factor for both directions keeps the proportions: a page 595 points wide on a
        // context of 612 is enlarged by 612 / 595, about 1.029. The running lines are drawn under
        // the same scale, so they take the PDF page's own size.
        cairo_scale(cr, scale, scale);
        poppler_page_render_for_printing(page.get(), cr);
        draw_running_lines(cr, width, height, job->title_, job->subtitle_);
        cairo_restore(cr);
    }

    void finish(Result<Json> result) {
        // The reply is moved out before the delete destroys the member. Calling it last means the
        // view and the scratch file are already gone when the caller continues.
        Reply reply = std::move(reply_);
        delete this;
        reply(std::move(result));
    }

    Shell& shell_;
    std::string title_;
    std::string subtitle_;
    Reply reply_;
    GtkWidget* holder_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool load_ended_ = false;
    Layout layout_ = Layout::NotStarted;
    // Holds the message of a failed load or a failed layout until the idle callback or print()
    // turns it into the answer.
    std::string failure_;
    std::string scratch_;
    GObjectPtr<GtkPageSetup> chosen_page_;
    // Kept in the job because the layout goes on after start_layout has returned.
    GObjectPtr<WebKitPrintOperation> layout_run_;
    GObjectPtr<PopplerDocument> pages_;
};

}  // namespace

// The handler keeps a reference to shell, which must outlive the registry's use of it. It normally
// returns once loading has begun, and the reply follows from finish().
void register_print_commands(CommandRegistry& registry, Shell& shell) {
    registry.add({std::string(kPrintCommand), print_command_args(), [&shell](const Json& args, Reply reply) {
                      PrintJob::start(shell, args["html"].get<std::string>(), args["title"].get<std::string>(),
                                      args["subtitle"].get<std::string>(), std::move(reply));
                  }});
}

}  // namespace tindra
