#pragma once
// The running header and footer of a printed document: its title (semi-bold in the header) at the
// left and the subtitle at the right, with a hairline towards the text, in the page margins.

#include <cairo.h>

#include <string>

namespace tindra {

// Draws both lines onto a page of width × height points; cr's unit is the point.
void draw_running_lines(cairo_t* cr, double width, double height, const std::string& title,
                        const std::string& subtitle);

}  // namespace tindra
