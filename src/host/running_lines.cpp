/*
 * Draws the title and subtitle at the top and again at the bottom of one page, each time with a
 * thin rule on the side facing the document. Positions come from kPrintedPage in millimetres and
 * are converted to points, the unit of the cairo context. Text is measured before it is placed,
 * because the subtitle's width limits the title and the text height decides where the rules go.
 */
#include "host/running_lines.hpp"

#include <pango/pangocairo.h>

#include <algorithm>

#include "core/print_job.hpp"
#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

// An inch has 72 points and 25.4 mm, so 10 mm come to about 28.35 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kFontSize = 7.5;       // 10 CSS pixels
constexpr double kRuleGap = 2.25;       // 3 CSS pixels between the text and the rule
constexpr double kRuleWidth = 0.5;

struct Colour {
    double r, g, b;
};
constexpr Colour kText{0x66 / 255.0, 0x66 / 255.0, 0x66 / 255.0};
constexpr Colour kTitle{0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0};
constexpr Colour kRule{0xcc / 255.0, 0xcc / 255.0, 0xcc / 255.0};

// Lays out one line of text, shortened with an ellipsis to max_width.
GObjectPtr<PangoLayout> text_layout(cairo_t* cr, const std::string& text, bool semibold,
                                    double max_width) {
    GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr));
    // At 72 dots per inch a font point equals one unit of the context. At Pango's usual 96, the
    // 7.5 point font would come out 10 units high. The layout already exists, so it must be told
    // that its context changed.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72);
    pango_layout_context_changed(layout.get());
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_size(font, static_cast<int>(kFontSize * PANGO_SCALE));
    pango_font_description_set_weight(font, semibold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    // Keeps a line break inside a title from starting a second line.
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_width(layout.get(), static_cast<int>(max_width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    return layout;
}

// y is the top of the text, not its baseline.
void show(cairo_t* cr, PangoLayout* layout, double x, double y, Colour colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

double text_width(PangoLayout* layout) {
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    return static_cast<double>(width) / PANGO_SCALE;
}

double text_height(PangoLayout* layout) {
    int height = 0;
    pango_layout_get_size(layout, nullptr, &height);
    return static_cast<double>(height) / PANGO_SCALE;
}

void rule(cairo_t* cr, double left, double right, double y) {
    cairo_set_source_rgb(cr, kRule.r, kRule.g, kRule.b);
    cairo_set_line_width(cr, kRuleWidth);
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, right, y);
    cairo_stroke(cr);
}

// One running line whose text starts at top: the title at the left, the subtitle at the right.
// Answers the height of the text.
double line_text(cairo_t* cr, double left, double right, double top, const std::string& title,
                 const std::string& subtitle, bool semibold_title) {
    const double room = right - left;
    // The subtitle is measured first and may take at most half the room; the title gets the rest
    // less a gap of 12. With 500 points of room and a subtitle of 80, the title is cut at 408.
    auto sub = text_layout(cr, subtitle, false, room / 2);
    const double sub_width = text_width(sub.get());
    auto head = text_layout(cr, title, semibold_title, room - sub_width - 12);
    show(cr, head.get(), left, top, semibold_title ? kTitle : kText);
    show(cr, sub.get(), right - sub_width, top, kText);
    return std::max(text_height(head.get()), text_height(sub.get()));
}

}  // namespace

void draw_running_lines(cairo_t* cr, double width, double height, const std::string& title,
                        const std::string& subtitle) {
    const PrintedPageLayout& page = kPrintedPage;
    const double left = page.left * kPointsPerMm;
    const double right = width - page.right * kPointsPerMm;
    cairo_save(cr);

    const double header_top = page.header_top * kPointsPerMm;
    const double header_height = line_text(cr, left, right, header_top, title, subtitle, true);
    rule(cr, left, right, header_top + header_height + kRuleGap);

    // The footer's text ends at its place; its rule lies above the text.
    auto probe = text_layout(cr, title.empty() ? " " : title, false, right - left);
    // The footer is placed from below, so its height must be known before line_text draws it. On a
    // page 842 high, with 20 points below the text and a text height of 9, the text starts at 813
    // and the rule lies at 810.75.
    const double footer_height = text_height(probe.get());
    const double footer_top = height - page.footer_bottom * kPointsPerMm - footer_height;
    line_text(cr, left, right, footer_top, title, subtitle, false);
    rule(cr, left, right, footer_top - kRuleGap);

    cairo_restore(cr);
}

}  // namespace tindra
