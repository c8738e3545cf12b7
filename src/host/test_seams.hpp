#pragma once
// Only in the test build: WebDriver automation, dialogs answered by a test, the opener's log and
// printing into a PDF file. The shipped program compiles none of this.

#include "host/shell.hpp"

#if TINDRA_TEST_SEAMS
#include <set>
#include <string>

#include "core/command_registry.hpp"
#include "core/update_service.hpp"

namespace tindra {

std::set<std::string> test_operations();
void register_test_commands(CommandRegistry& registry, Shell& shell);
// Points the update service at a test's own manifest server and key; plain HTTP is then allowed
// for 127.0.0.1 only.
void register_update_test_commands(CommandRegistry& registry, UpdateService& updates);
// True when a WebDriver started this process; the view must then be created under automation.
bool started_by_webdriver();
void enable_automation(WebKitWebContext* context, Shell& shell);
void attach_print_to_file(Shell& shell);
// When a test asked for printing into a PDF file: points settings at that file and answers the
// print dialog that shows next. False, and nothing changed, otherwise.
bool preset_print_to_file(Shell& shell, GtkPrintSettings* settings);

}  // namespace tindra
#endif
