/*
 * Answers the page's dialog commands without blocking: each builds a GTK dialog, shows it and
 * returns, and the reply goes out later from the dialog's "response" handler. The Reply therefore
 * travels in a heap object passed as the signal's data, which the handler takes over and frees. A
 * save may need a second step, when the completed name matches an existing file; the Reply then
 * moves on to that question. With test seams built in, a queued answer is sent at once and no
 * dialog appears.
 */
#include "host/dialog_service.hpp"

#include <glib.h>

#include <memory>
#include <string>

#include "core/app_identity.hpp"
#include "core/path_ops.hpp"
#include "core/save_name.hpp"
#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

// "md" matches "x.md" and "x.MD": GTK's patterns are case-sensitive.
std::string case_blind_pattern(const std::string& extension) {
    // Each ASCII letter becomes a two-letter set and other characters stay as they are: "mp3"
    // gives "*.[mM][pP]3".
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(g_ascii_tolower(c));
            pattern += static_cast<char>(g_ascii_toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[') {
            // A pattern character in the extension is put in brackets so that it matches only
            // itself: "c?" gives "*.[cC][?]".
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            // Bytes outside ASCII also land here unchanged, so accented letters still match in one
            // case only.
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

void add_filters(GtkFileChooser* chooser, const Json& filters) {
    // The command declares "filters" with type Any, so the shape is checked here: anything but an
    // array means no filters, and entries that are not objects are skipped.
    if (!filters.is_array()) return;
    for (const auto& filter : filters) {
        if (!filter.is_object()) continue;
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.value("name", std::string()).c_str());
        if (filter.contains("extensions") && filter["extensions"].is_array()) {
            for (const auto& extension : filter["extensions"]) {
                if (extension.is_string())
                    gtk_file_filter_add_pattern(
                        gtk_filter, case_blind_pattern(extension.get<std::string>()).c_str());
            }
        }
        // The new filter starts with a floating reference that the chooser takes over, so it is
        // not released here.
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

// What the response handler needs once show_chooser has returned; one is allocated for each
// chooser shown.
struct ChooserRequest {
    GtkFileChooserNative* dialog;
    Reply reply;
    // Decides the shape of the answer: an array of paths even for a single file, or one plain
    // string.
    bool multiple;
    bool saving;
    // A copy, because the filters are needed again after the choice to complete the typed name.
    Json filters;
};

// GTK confirmed overwriting the name as typed; a name that gained its extension afterwards may
// still name an existing file, which must not be replaced without the same question.
void confirm_completed_name(GtkWindow* parent, const std::string& path, Reply reply) {
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "A file named \u201c%s\u201d already exists. Do you want to replace it?",
        path_basename(path).c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "The file already exists in \u201c%s\u201d. Replacing it will overwrite its contents.",
        path_dirname(path).c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    // The path and the Reply have to outlive this function, which returns as soon as the dialog is
    // shown.
    struct Pending {
        std::string path;
        Reply reply;
    };
    auto* pending = new Pending{path, std::move(reply)};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         std::unique_ptr<Pending> held(static_cast<Pending*>(data));
                         gtk_widget_destroy(GTK_WIDGET(d));
                         // Declining ends the save with the same null as a cancelled chooser; the
                         // chooser does not come back.
                         held->reply(response == GTK_RESPONSE_ACCEPT ? Json(held->path) : Json());
                     }),
                     pending);
    gtk_widget_show(dialog);
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes ownership first, so the request is freed on both ways out of this function.
    std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
    Json answer;  // null: cancelled
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        Json paths = Json::array();
        for (GSList* item = files; item; item = item->next) {
            paths.push_back(static_cast<char*>(item->data));
            // The caller owns both the strings and the list: each string is freed once the array
            // holds its copy, the list cells after the loop.
            g_free(item->data);
        }
        g_slist_free(files);
        if (request->multiple)
            answer = paths;
        else if (!paths.empty())
            answer = paths.front();
    }
    if (request->saving && answer.is_string()) {
        const std::string typed = answer.get<std::string>();
        const std::string completed = with_filter_extension(typed, request->filters);
        // An unchanged name was already confirmed by GTK. If "/d/notes" became "/d/notes.md" and
        // that file exists, nobody has agreed to replace it yet.
        if (completed != typed && g_file_test(completed.c_str(), G_FILE_TEST_EXISTS)) {
            // Read before the chooser is released, since it cannot be asked for its parent
            // afterwards.
            GtkWindow* parent = gtk_native_dialog_get_transient_for(dialog);
            g_object_unref(dialog);
            confirm_completed_name(parent, completed, std::move(request->reply));
            // The Reply now belongs to the second question, so the call further down must not be
            // reached.
            return;
        }
        answer = completed;
    }
    request->reply(answer);
    g_object_unref(dialog);
}

#if TINDRA_TEST_SEAMS
// A queued answer stands in for the person in front of the dialog.
bool answer_from_test(Shell& shell, const std::string& kind, const Json& args, Reply& reply) {
    Json logged = args;
    logged["kind"] = kind;
    // Logged before looking for an answer, so a request is recorded even when none is queued.
    shell.seams.dialog_requests.push_back(logged);
    // False leaves the Reply untouched, and the caller goes on to show the real dialog with it.
    if (shell.seams.dialog_answers.empty()) return false;
    Json answer = shell.seams.dialog_answers.front();
    shell.seams.dialog_answers.pop_front();
    reply(answer);
    return true;
}
#endif

void show_chooser(Shell& shell, GtkFileChooserAction action, const Json& args, Reply reply) {
    const std::string title = args.value("title", std::string());
    const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open";
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), shell.window, action, accept, "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    const bool multiple = args.value("multiple", false);
    // Selecting several files has no meaning when saving, so the option is only passed on for the
    // opening modes.
    if (action != GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args.value("filters", Json::array()));

    const std::string default_path = args.value("defaultPath", std::string());
    if (!default_path.empty()) {
        // An existing folder is simply where the chooser starts. Otherwise the path is split:
        // "/home/u/notes.md" starts in "/home/u" and, when saving, suggests "notes.md".
        if (g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
        } else {
            const std::string folder = path_dirname(default_path);
            // A bare "notes.md" has no folder worth trusting, so it only supplies the suggested
            // name.
            if (default_path.front() == '/' && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
                gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            if (action == GTK_FILE_CHOOSER_ACTION_SAVE)
                gtk_file_chooser_set_current_name(chooser, path_basename(default_path).c_str());
        }
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Built after the last use of the local Reply, which is moved in here; on_chooser_response
    // deletes the object.
    auto* request = new ChooserRequest{dialog, std::move(reply), multiple,
                                       action == GTK_FILE_CHOOSER_ACTION_SAVE,
                                       args.value("filters", Json::array())};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void show_message(Shell& shell, const Json& args, Reply reply) {
    const std::string kind = args.value("kind", std::string("info"));
    // An unknown kind falls through to the information style rather than failing.
    GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                          : kind == "warning" ? GTK_MESSAGE_WARNING
                                              : GTK_MESSAGE_INFO;
    // The text goes in as an argument to "%s", so a percent sign in the page's message is shown
    // and not read as a format.
    GtkWidget* dialog =
        gtk_message_dialog_new(shell.window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                               GTK_BUTTONS_OK, "%s", args["message"].get<std::string>().c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), args.value("title", std::string(kProductName)).c_str());
    auto* held = new Reply(std::move(reply));
    // The response code is ignored: the OK button and closing the dialog both answer null, which
    // lets the page continue.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                         std::unique_ptr<Reply> answer(static_cast<Reply*>(data));
                         gtk_widget_destroy(GTK_WIDGET(d));
                         (*answer)(Json());
                     }),
                     held);
    gtk_widget_show(dialog);
}

}  // namespace

void register_dialog_commands(CommandRegistry& registry, Shell& shell) {
    // Shared by open and save, though save never reads "directory". These arguments may be left
    // out, which is why show_chooser reads each with a default.
    const std::vector<ArgSpec> chooser_args = {{"title", ArgType::String, false},
                                               {"defaultPath", ArgType::String, false},
                                               {"filters", ArgType::Any, false},
                                               {"directory", ArgType::Boolean, false},
                                               {"multiple", ArgType::Boolean, false}};
    registry.add({"dialog.open", chooser_args, [&shell](const Json& args, Reply reply) {
#if TINDRA_TEST_SEAMS
                      // Has to come before the Reply is moved into show_chooser; it takes it by
                      // reference and uses it only when it returns true.
                      if (answer_from_test(shell, "open", args, reply)) return;
#endif
                      show_chooser(shell,
                                   args.value("directory", false)
                                       ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                       : GTK_FILE_CHOOSER_ACTION_OPEN,
                                   args, std::move(reply));
                  }});
    registry.add({"dialog.save", chooser_args, [&shell](const Json& args, Reply reply) {
#if TINDRA_TEST_SEAMS
                      if (answer_from_test(shell, "save", args, reply)) return;
#endif
                      show_chooser(shell, GTK_FILE_CHOOSER_ACTION_SAVE, args, std::move(reply));
                  }});
    registry.add({"dialog.message",
                  {{"message", ArgType::String},
                   {"title", ArgType::String, false},
                   {"kind", ArgType::String, false}},
                  [&shell](const Json& args, Reply reply) {
#if TINDRA_TEST_SEAMS
                      if (answer_from_test(shell, "message", args, reply)) return;
#endif
                      show_message(shell, args, std::move(reply));
                  }});
}

}  // namespace tindra
