#pragma once
// What the display-bound services share: the one window and its web view (set once they exist),
// and, in the test build only, the seams through which a test answers dialogs and watches the
// opener.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "core/json.hpp"

#ifndef TINDRA_TEST_SEAMS
#define TINDRA_TEST_SEAMS 0
#endif

namespace tindra {

#if TINDRA_TEST_SEAMS
struct TestSeams {
    std::deque<Json> dialog_answers;    // answered in order instead of showing a dialog
    Json dialog_requests = Json::array();  // every dialog the page asked for
    Json opened = Json::array();          // every target handed to the opener
    std::string print_output;             // printing writes a PDF here when set
};
#endif

struct Shell {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    int exit_status = 0;
    bool restart_requested = false;        // start the program again once the window has closed
    bool unsaved_changes = false;          // as the page last reported it
    GtkWidget* close_question = nullptr;   // while the question before closing is shown
#if TINDRA_TEST_SEAMS
    TestSeams seams;
#endif
};

}  // namespace tindra
