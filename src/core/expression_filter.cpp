/*
 * Compiles a JavaScript regular expression once and then runs it over one text after another,
 * through JavaScriptCore's GLib interface. A small script builds the RegExp and returns a closure
 * over it; compile keeps that closure, and test calls it with each document. Context and closure
 * live together in an Engine, which a filter owns alone and hands on when moved.
 */
#include "core/expression_filter.hpp"

#include <jsc/jsc.h>

namespace tindra {

namespace {

template <typename T>
struct Unref {
    void operator()(T* object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref<T>>;

}  // namespace

// A context of its own per filter: a filter lives for one request on one worker thread, and a
// context is never shared between threads.
struct ExpressionFilter::Engine {
    Owned<JSCContext> context;
    // The closure that kMaker returned, holding the built expression. Declared after context, so
    // it is released first.
    Owned<JSCValue> tester;
};

ExpressionFilter::ExpressionFilter(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
// Defaulted here, where Engine is complete: unique_ptr cannot destroy a type that is only
// declared.
ExpressionFilter::ExpressionFilter(ExpressionFilter&&) noexcept = default;
ExpressionFilter& ExpressionFilter::operator=(ExpressionFilter&&) noexcept = default;
ExpressionFilter::~ExpressionFilter() = default;

std::optional<ExpressionFilter> ExpressionFilter::compile(const std::string& source, const std::string& flags) {
    auto engine = std::make_unique<Engine>();
    engine->context.reset(jsc_context_new());
    // The expression reaches the engine as a value, never as program text.
    static constexpr char kMaker[] =
        "(function (source, flags) { const expression = new RegExp(source, flags);"
        " return function (text) { return expression.test(text); }; })";
    Owned<JSCValue> maker(jsc_context_evaluate(engine->context.get(), kMaker, -1));
    if (!maker || !jsc_value_is_function(maker.get())) return std::nullopt;
    // Wraps the caller's buffer with its length and without a copy, so a nul inside the pattern
    // does not end it.
    GBytes* source_bytes = g_bytes_new_static(source.data(), source.size());
    Owned<JSCValue> source_value(jsc_value_new_string_from_bytes(engine->context.get(), source_bytes));
    g_bytes_unref(source_bytes);
    Owned<JSCValue> flags_value(jsc_value_new_string(engine->context.get(), flags.c_str()));
    engine->tester.reset(jsc_value_function_call(maker.get(), JSC_TYPE_VALUE, source_value.get(),
                                                 JSC_TYPE_VALUE, flags_value.get(), G_TYPE_NONE));
    // A pattern such as "(" makes new RegExp throw, and the exception stays on the context.
    if (jsc_context_get_exception(engine->context.get()) || !engine->tester ||
        !jsc_value_is_function(engine->tester.get()))
        return std::nullopt;
    return ExpressionFilter(std::move(engine));
}

bool ExpressionFilter::test(std::string_view text) const {
    JSCContext* context = engine_->context.get();
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    Owned<JSCValue> text_value(jsc_value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
    Owned<JSCValue> answer(
        jsc_value_function_call(engine_->tester.get(), JSC_TYPE_VALUE, text_value.get(), G_TYPE_NONE));
    // Left in place, the exception would still be found after the next call, and that document
    // would answer true whatever its text.
    if (jsc_context_get_exception(context)) {
        jsc_context_clear_exception(context);
        return true;
    }
    return !answer || jsc_value_to_boolean(answer.get());
}

}  // namespace tindra
