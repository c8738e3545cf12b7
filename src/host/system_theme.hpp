#pragma once
// The window follows the desktop's light or dark appearance. GTK 3 only knows its theme name and
// the prefer-dark flag; the desktop's choice lives in the settings portal. Following it here also
// makes the page's prefers-color-scheme follow it.

namespace tindra {

void follow_system_appearance();

// Sets the appearance the window and the page see (the portal's answer, or a test's).
void apply_system_appearance(bool dark);

}  // namespace tindra
