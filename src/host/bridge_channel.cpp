#include "host/bridge_channel.hpp"

#include <jsc/jsc.h>

#include <string>

#include "core/bridge_request.hpp"
#include "core/workspace_commands.hpp"
#include "host/gobject_ptr.hpp"

namespace tindra {

namespace {

// Holds the reply and the context of the message it answers until the command finishes.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const Result<Json>& result) {
        if (!result.ok()) {
            webkit_script_message_reply_return_error_message(reply_, result.error().c_str());
            return;
        }
        JSCValue* value = to_js_value(result.value());
        if (!value) {
            webkit_script_message_reply_return_error_message(reply_,
                                                              "The answer could not be encoded.");
            return;
        }
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

private:
    // A text answer (a whole document, often) becomes a string directly: written out as JSON
    // and parsed back, a document of 25 MiB would cost a second on its way to the page. Text
    // that is not UTF-8 takes the JSON way, which puts U+FFFD for its invalid bytes.
    JSCValue* to_js_value(const Json& answer) const {
        if (answer.is_string() && is_valid_utf8(answer.get_ref<const std::string&>())) {
            const auto& text = answer.get_ref<const std::string&>();
            GBytes* bytes = g_bytes_new_static(text.data(), text.size());
            JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
            g_bytes_unref(bytes);
            return value;
        }
        return jsc_value_new_from_json(context_, to_json_text(answer).c_str());
    }

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

gboolean on_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* registry = static_cast<const CommandRegistry*>(data);
    // The page sends its request as JSON text.
    GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
    auto request = parse_bridge_request(text ? std::string_view(text.get()) : std::string_view());
    if (!request.ok()) {
        webkit_script_message_reply_return_error_message(reply, request.error().c_str());
        return TRUE;
    }

    // The value of the answer must be built in the context of the message being answered.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    registry->dispatch(request.value().command, request.value().args,
                       [pending](Result<Json> result) { pending->answer(result); });
    return TRUE;
}

}  // namespace

void attach_bridge(WebKitUserContentManager* manager, const CommandRegistry& registry) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "tindra",
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::tindra",
                     G_CALLBACK(on_request), const_cast<CommandRegistry*>(&registry));
}

void PageEvents::emit(const std::string& event, const Json& payload) {
    if (!view_) return;
    const std::string script = "window.__TINDRA__ && window.__TINDRA__.__emit(" +
                               to_json_text(Json(event)) + ", " + to_json_text(payload) + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tindra
