#pragma once
// The name a save dialog hands back: a person who types "notes" into a dialog that offers only
// Markdown files means "notes.md".

#include <string>

#include "core/json.hpp"

namespace tindra {

// The chosen path, with the filter's first extension appended when the dialog offered exactly one
// filter and the last component of the path has no extension of its own (a leading dot does not
// start one). Anything else comes back unchanged. filters is the dialog's list of
// {name, extensions} objects as the page sent it.
std::string with_filter_extension(const std::string& path, const Json& filters);

}  // namespace tindra
