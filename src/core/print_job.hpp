#pragma once
// What printing a generated page needs that no display does: the command's arguments, the policy
// that keeps the printing view from running scripts or loading anything, and the file name a
// print-to-file destination proposes.

#include <string>
#include <string_view>
#include <vector>

#include "core/command_registry.hpp"

namespace tindra {

// The page asks to print one self-contained HTML document: its text, its title, and the subtitle
// (the date) that the running header and footer show beside the title on every page.
inline constexpr std::string_view kPrintCommand = "print.html";
std::vector<ArgSpec> print_command_args();

// The content security policy of the view that prints: no scripts, no connections, no frames,
// nothing from outside the document itself; only its inline styles and pictures embedded as data.
inline constexpr std::string_view kPrintPagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:";

// Where printed pages put the document and its running lines, in millimetres from the paper's
// edges: the document keeps clear of the margins, the header sits in the top margin and the footer
// in the bottom one.
struct PrintedPageLayout {
    double top = 18, right = 16, bottom = 20, left = 16;
    double header_top = 6;      // 12 mm above the document's top
    double footer_bottom = 6;   // 14 mm below the document's bottom
};
inline constexpr PrintedPageLayout kPrintedPage{};

// The name (without extension) a print-to-file destination proposes for a document titled
// title: the title without its extension ("notes.md" gives "notes", ".notes" stays), with
// separators replaced, and "document" when nothing is left.
std::string print_file_basename(std::string_view title);

}  // namespace tindra
