#pragma once
// One program, one window: the first start owns the identifier on the session bus; a later start
// hands its files to it and ends. Without a session bus every start simply runs alone.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace tindra {

// What the running program does when it is asked to show its window, with or without files.
// `paths` are absolute local paths in the order given; files without a local path are left out.
using ShowWindow = std::function<void(const std::vector<std::string>& paths)>;

// Creates the application object under the identifier and registers it, and returns it when
// this start is the first. Returns null when it is a second one: it has then handed `argv`'s
// files (relative ones resolved against the current folder) to the running program, which comes
// to the front, and `handed_status` holds the status to exit with.
GtkApplication* claim_single_instance(int argc, char** argv, int& handed_status);

// Runs the program's main loop, calling `show` for this start's files and for those of every
// later start, until the last window goes or `quit_application` ends it.
void run_single_instance(GtkApplication* app, int argc, char** argv, ShowWindow show);

// Lets go of the identifier on the session bus so that a program started now (a restart) owns
// it instead of handing its files back to this one, which is about to end.
void release_single_instance();

}  // namespace tindra
