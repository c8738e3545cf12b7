#pragma once
// Reading many documents in one request. A folder search reads every document of a workspace;
// one bridge round trip per file would cost more than reading the files, so the page asks for
// them in batches and may let the host leave out the files that cannot hold a match.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/command_registry.hpp"
#include "core/expression_filter.hpp"
#include "core/json.hpp"

namespace tindra {

// The most text one answer carries, in bytes. A batch stops before the file that would pass it,
// unless that file is the first one read, so every document that read_file accepts fits a batch.
inline constexpr std::size_t kMaxBatchBytes = 32u * 1024u * 1024u;

// Text that a document must contain to be worth sending. Without ignore_ascii_case the bytes
// must match exactly; with it, ASCII letters match either case and every other byte only itself.
struct RequiredText {
    std::string text;
    bool ignore_ascii_case = false;
};

// True when `haystack` contains `needle` under the rule of RequiredText.
bool contains_text(std::string_view haystack, const RequiredText& needle);

// One answer per path, in order: the document's text as read_file gives it; false when it was
// read but lacks the required text or `filter` finds no match in it; {"error": text} when read_file or the absolute-path rule of
// the file-system service refuses it; null when the batch's byte budget ran out before it (the
// caller asks again for those).
Json read_documents(const std::vector<std::string>& paths,
                    const std::optional<RequiredText>& required,
                    const ExpressionFilter* filter = nullptr,
                    std::size_t budget = kMaxBatchBytes);

// Adds fs.read_documents {paths, contains?, ignoreCase?, pattern?, flags?}, run in the
// background. With a pattern, only documents the expression `new RegExp(pattern, flags)` finds
// a match in are sent; a pattern that does not compile filters nothing.
void register_document_batch(CommandRegistry& registry);

}  // namespace tindra
