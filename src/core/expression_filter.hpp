#pragma once
// A regular expression of the page's own language, run in the host. The folder search asks
// whether a document can hold a match before the document's text crosses the bridge; answering
// that with the same engine the page runs (JavaScriptCore, which WebKitGTK ships) keeps the
// answer exactly the page's, with every quirk of the language.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tindra {

class ExpressionFilter {
public:
    // The expression `source` with `flags`, as `new RegExp(source, flags)` builds it; nothing
    // when that throws (an invalid expression or flag).
    static std::optional<ExpressionFilter> compile(const std::string& source, const std::string& flags);

    ExpressionFilter(ExpressionFilter&&) noexcept;
    ExpressionFilter& operator=(ExpressionFilter&&) noexcept;
    ~ExpressionFilter();

    // `expression.test(text)` for the UTF-8 `text`. An engine failure (an expression that hits
    // the engine's own limit) answers true: the page then decides for itself.
    bool test(std::string_view text) const;

private:
    struct Engine;
    explicit ExpressionFilter(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> engine_;
};

}  // namespace tindra
