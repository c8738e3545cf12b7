#include "host/close_guard.hpp"

namespace tindra {

namespace {

// The wording follows the page's own question before closing a document.
constexpr const char* kQuestionTitle = "Save changes?";
constexpr const char* kQuestionDetail =
    "Open documents have unsaved changes. Close the window without saving them, or cancel and "
    "save them first.";
// Labels with mnemonics: Alt+C and Alt+D answer from the keyboard.
constexpr const char* kCancel = "_Cancel";
constexpr const char* kDontSave = "_Don't Save";

void on_question_answered(GtkDialog* dialog, gint response, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->close_question = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (response == GTK_RESPONSE_REJECT && shell->window)
        gtk_widget_destroy(GTK_WIDGET(shell->window));
    // Keeping the window also keeps this process: a restart asked for meanwhile is called off.
    else
        shell->restart_requested = false;
}

void ask_before_closing(Shell& shell) {
    if (shell.close_question) {
        gtk_window_present(GTK_WINDOW(shell.close_question));
        return;
    }
    GtkWidget* dialog = gtk_message_dialog_new(
        shell.window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", kQuestionTitle);
    gtk_window_set_title(GTK_WINDOW(dialog), kQuestionTitle);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", kQuestionDetail);
    gtk_dialog_add_button(GTK_DIALOG(dialog), kCancel, GTK_RESPONSE_CANCEL);
    GtkWidget* discard = gtk_dialog_add_button(GTK_DIALOG(dialog), kDontSave, GTK_RESPONSE_REJECT);
    gtk_style_context_add_class(gtk_widget_get_style_context(discard), "destructive-action");
    // Return or Escape keeps the window: losing work takes a deliberate choice.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    g_signal_connect(dialog, "response", G_CALLBACK(on_question_answered), &shell);
    shell.close_question = dialog;
    gtk_widget_show(dialog);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (!shell->view) return FALSE;
    if (shell->unsaved_changes) {
        ask_before_closing(*shell);
        return TRUE;
    }
    // Nothing to lose as far as the host knows; the page's own guard still has its say and the
    // view's close signal ends the window.
    webkit_web_view_try_close(shell->view);
    return TRUE;
}

}  // namespace

void attach_close_guard(Shell& shell) {
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete), &shell);
}

void register_close_guard_commands(CommandRegistry& registry, Shell& shell) {
    registry.add({"window.set_unsaved_changes", {{"unsaved", ArgType::Boolean}},
                  CommandRegistry::at_once([&shell](const Json& args) -> Result<Json> {
                      shell.unsaved_changes = args["unsaved"].get<bool>();
                      return Json();
                  })});
}

}  // namespace tindra
