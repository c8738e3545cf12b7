/*
 * Builds the window around a single web view and keeps that view on the interface's own scheme.
 * The order matters: the context, its schemes and the content manager with its bridge and script
 * are ready before the view is created, and the signal handlers are connected before the first
 * load. The Shell carries the window and view pointers between the callbacks; they are set here
 * and cleared when the window is destroyed, so later callbacks test them for null.
 */
#include "host/main_window.hpp"

#include <string>

#include "core/app_identity.hpp"
#include "core/render_node.hpp"
#include "host/app_icon.hpp"
#include "host/close_guard.hpp"
#include "host/drop_target.hpp"
#include "host/gobject_ptr.hpp"
#include "host/injected_scripts.hpp"
#include "host/test_seams.hpp"
#include "host/url_schemes.hpp"

namespace tindra {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 820;
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;

// The colon is part of the prefix, so a longer scheme that merely begins with the same letters
// does not match. A null address counts as foreign.
bool is_interface_address(const char* uri) {
    const std::string prefix = std::string(kAppScheme) + ":";
    return uri && std::string(uri).starts_with(prefix);
}

// The view only ever shows the interface: no navigation to dropped files, typed addresses or
// links; new windows are never opened.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // Response decisions are of another class, so the cast below would be wrong for them; FALSE
    // leaves them to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // A new window is refused whatever its address, even one of the interface's own.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_interface_address(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void on_view_close(WebKitWebView*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    // Reached when the page closes itself or when the close guard's try_close is let through.
    // Destroying the window runs on_window_destroy, after which the pointer is null and a second
    // close does nothing.
    if (shell->window) gtk_widget_destroy(GTK_WIDGET(shell->window));
}

void on_window_destroy(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    // The close guard and on_view_close check these pointers, so they must not outlive the
    // widgets.
    shell->window = nullptr;
    shell->view = nullptr;
}

void add_user_scripts(WebKitUserContentManager* manager) {
    // Only the top frame gets the bridge; documents in embedded frames run without it.
    WebKitUserScript* script = webkit_user_script_new(
        kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager keeps its own reference to the script.
    webkit_user_script_unref(script);
}

void configure_settings(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Pasted images are read from the clipboard by the page.
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // The macro is used as a value here, so it must be defined as 0 or 1 and not merely be present
    // or absent.
    webkit_settings_set_enable_developer_extras(settings, TINDRA_TEST_SEAMS ? TRUE : FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    // Without a graphics processor the engine composites on a software GL driver: a long
    // preview then costs hundreds of megabytes more than the engine's own painting, for nothing.
    if (!has_gpu_render_node()) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

}  // namespace

Result<void> open_main_window(Shell& shell, const CommandRegistry& registry,
                              const AssetTable& assets, PageEvents& events) {
    // Checked before anything is created, so this failure has nothing to release.
    if (!assets.find("/index.html")) return fail("the interface is missing from the executable");

    WebKitWebContext* context = webkit_web_context_new();
    if (!context) return fail("cannot create the web view's context");
    // WebKit accepts this only before the context has started a web process, hence right after
    // creation.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    register_url_schemes(context, assets, registry.executor());

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    attach_bridge(content, registry);
    add_user_scripts(content);

    // Settled before the view exists, because the automation property can only be given at
    // construction, like the context and the content manager.
    bool automated = false;
#if TINDRA_TEST_SEAMS
    enable_automation(context, shell);
    automated = started_by_webdriver();
#endif
    GtkWidget* view_widget = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
        "is-controlled-by-automation", automated, nullptr));
    // The view holds its own reference to the manager from here on.
    g_object_unref(content);
    if (!view_widget) {
        g_object_unref(context);
        return fail("cannot create the web view");
    }
    GtkWidget* window_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window_widget) {
        g_object_unref(context);
        return fail("cannot create the window");
    }
    // The context lives as long as the view that uses it.
    g_object_set_data_full(G_OBJECT(view_widget), "tindra-context", context, g_object_unref);

    // Filled in before the helpers below, which take the window and the view from the Shell.
    shell.window = GTK_WINDOW(window_widget);
    shell.view = WEBKIT_WEB_VIEW(view_widget);
    events.set_view(shell.view);

    gtk_window_set_title(shell.window, kProductName);
    set_window_icon(shell.window);
    gtk_window_set_default_size(shell.window, kWidth, kHeight);
    gtk_window_set_position(shell.window, GTK_WIN_POS_CENTER);
    GdkGeometry hints{};
    hints.min_width = kMinWidth;
    hints.min_height = kMinHeight;
    gtk_window_set_geometry_hints(shell.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(shell.window, TRUE);

    configure_settings(shell.view);
    g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);
    attach_close_guard(shell);
    g_signal_connect(window_widget, "destroy", G_CALLBACK(on_window_destroy), &shell);
#if TINDRA_TEST_SEAMS
    attach_print_to_file(shell);
#endif

    gtk_container_add(GTK_CONTAINER(window_widget), view_widget);
    attach_drop_target(shell, events);
    // Comes after the policy handler is connected, so this first navigation is judged too:
    // kAppOrigin has to begin with kAppScheme and a colon, or the entry page itself would be
    // refused.
    webkit_web_view_load_uri(shell.view, (std::string(kAppOrigin) + "/index.html").c_str());
    gtk_widget_show_all(window_widget);
    gtk_window_present(shell.window);
    return {};
}

}  // namespace tindra
