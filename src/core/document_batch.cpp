#include "core/document_batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/workspace_commands.hpp"

namespace tindra {

namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Horspool search with a folded shift table: a few comparisons per window on text that mostly
// does not match, without lower-casing a copy of the document first.
bool contains_folded(std::string_view haystack, std::string_view needle) {
    const std::size_t n = needle.size();
    if (n > haystack.size()) return false;
    std::string folded(needle);
    for (char& c : folded) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    std::array<std::size_t, 256> shift;
    shift.fill(n);
    for (std::size_t i = 0; i + 1 < n; ++i)
        shift[static_cast<unsigned char>(folded[i])] = n - 1 - i;
    const auto* text = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* want = reinterpret_cast<const unsigned char*>(folded.data());
    for (std::size_t at = 0; at + n <= haystack.size();) {
        const unsigned char last = fold(text[at + n - 1]);
        if (last == want[n - 1]) {
            std::size_t i = 0;
            while (i + 1 < n && fold(text[at + i]) == want[i]) ++i;
            if (i + 1 >= n) return true;
        }
        at += shift[last];
    }
    return false;
}

// read_file with fewer system calls, for the common case only: a regular file named as a
// document and reached without a link at its end. Its canonical path then ends in the same
// name, so every check of read_file comes out the same. Anything else (a link, a missing file,
// a folder, a pipe) is left to read_file itself, for its exact answer: nothing is returned then.
std::optional<Result<std::string>> read_plain_document(const std::string& path) {
    if (!is_document_path(path)) return std::nullopt;
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(status.st_size) > kMaxDocumentBytes) {
        close(fd);
        return Result<std::string>(fail("File is too large to open."));
    }
    return read_open_document(fd, static_cast<std::size_t>(status.st_size));
}

}  // namespace

bool contains_text(std::string_view haystack, const RequiredText& needle) {
    if (needle.text.empty()) return true;
    if (!needle.ignore_ascii_case) return haystack.find(needle.text) != std::string_view::npos;
    return contains_folded(haystack, needle.text);
}

Json read_documents(const std::vector<std::string>& paths,
                    const std::optional<RequiredText>& required, const ExpressionFilter* filter,
                    std::size_t budget) {
    Json answers = Json::array();
    auto& list = answers.get_ref<Json::array_t&>();
    list.reserve(paths.size());
    std::size_t sent = 0;
    bool exhausted = false;
    for (const std::string& path : paths) {
        if (exhausted) {
            list.emplace_back(nullptr);
            continue;
        }
        // The same rule as every other file-system operation of the page.
        if (path.empty() || path.front() != '/') {
            list.push_back(Json{{"error", "The path must be absolute: " + path}});
            continue;
        }
        auto plain = read_plain_document(path);
        auto text = plain ? std::move(*plain) : read_file(path);
        if (!text) {
            list.push_back(Json{{"error", text.error()}});
            continue;
        }
        if ((required && !contains_text(text.value(), *required)) ||
            (filter && !filter->test(text.value()))) {
            list.emplace_back(false);
            continue;
        }
        const std::size_t size = text.value().size();
        if (sent > 0 && sent + size > budget) {
            // Read but not sent: the next batch starts with it, and reads it again then.
            exhausted = true;
            list.emplace_back(nullptr);
            continue;
        }
        sent += size;
        list.emplace_back(std::move(text).value());
    }
    return answers;
}

void register_document_batch(CommandRegistry& registry) {
    registry.add(Command{"fs.read_documents",
                         {{"paths", ArgType::StringList},
                          {"contains", ArgType::String, false},
                          {"ignoreCase", ArgType::Boolean, false},
                          {"pattern", ArgType::String, false},
                          {"flags", ArgType::String, false}},
                         registry.in_background([](const Json& args) -> Result<Json> {
                             const auto paths = args.at("paths").get<std::vector<std::string>>();
                             // Optional arguments may also arrive as null.
                             std::optional<RequiredText> required;
                             if (const auto text = args.find("contains");
                                 text != args.end() && text->is_string()) {
                                 const auto fold = args.find("ignoreCase");
                                 required = RequiredText{
                                     text->get<std::string>(),
                                     fold != args.end() && fold->is_boolean() && fold->get<bool>()};
                             }
                             std::optional<ExpressionFilter> filter;
                             if (const auto pattern = args.find("pattern");
                                 pattern != args.end() && pattern->is_string()) {
                                 const auto flags = args.find("flags");
                                 filter = ExpressionFilter::compile(
                                     pattern->get<std::string>(),
                                     flags != args.end() && flags->is_string() ? flags->get<std::string>() : "");
                             }
                             return read_documents(paths, required, filter ? &*filter : nullptr);
                         })});
}

}  // namespace tindra
