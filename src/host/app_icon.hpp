#pragma once
// The window's icon: the installed one from the icon theme, so task bars match the launcher, or
// the copy linked into the program when the theme has none (an unpacked or uninstalled build).

#include <gtk/gtk.h>

namespace tindra {

// Gives `window` the application icon.
void set_window_icon(GtkWindow* window);

}  // namespace tindra
