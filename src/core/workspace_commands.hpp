#pragma once
// The page's only way to list, read and write documents: a folder as a tree of the Markdown and
// text files in it, and whole documents as UTF-8 text. Each function blocks on the disk and keeps
// no state; register_workspace_commands runs them in the background for the bridge.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/command_registry.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace tindra {

// The largest document that is read or written, in bytes (25 MiB). Exactly this size is allowed.
inline constexpr std::size_t kMaxDocumentBytes = 25u * 1024u * 1024u;

// True when the extension of the path's last component, lower-cased by the Unicode rules, is md,
// markdown, mdx or txt. A leading dot does not start an extension: ".md" has none.
bool is_document_path(std::string_view path);

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF); NUL is allowed.
bool is_valid_utf8(std::string_view text);

// The folder as a tree of documents: {path, name, isDir, children} objects, folders first, then
// files, each group ordered by lower-cased name. Folders without documents are left out, as are
// dot entries, symbolic links, tool folders (node_modules, build, ...) and anything deeper than
// the depth limit. The root's path is the folder's canonical path.
Result<Json> read_dir_tree(const std::string& path);

// The document's text exactly as stored; fails on anything that is not a document, is larger
// than the limit or is not valid UTF-8.
Result<std::string> read_file(const std::string& path);

// Reads the open file `fd` (taken over and closed here), whose status gave `size` bytes, to its
// end and checks that it is UTF-8; fails with read_file's texts.
Result<std::string> read_open_document(int fd, std::size_t size);

// Replaces the document's content, creating missing parent folders. The new content is written
// beside the target and renamed over it, so an interrupted save leaves the old version intact.
// Symbolic links stay links (their final target is replaced) and hard-linked files are written
// in place so that every name keeps sharing the content.
Result<void> write_file(const std::string& path, std::string_view content);

// Adds read_dir_tree {path}, read_file {path} and write_file {path, content}; each runs in the
// background. read_file answers the text, write_file answers null.
void register_workspace_commands(CommandRegistry& registry);

}  // namespace tindra
