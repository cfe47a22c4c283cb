#include "web_player/browser/safe_web_view.h"

#include <cstring>

#include "web_player/browser/web_sandbox.h"

namespace web_player {
namespace {

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

// Pages may go to web addresses, and to the kinds of address a page makes for itself
// (about:, data:, blob:); never to a local file or another program's scheme.
bool allowed_scheme(const char* uri) {
  for (const char* scheme : {"http:", "https:", "about:", "data:", "blob:"})
    if (g_ascii_strncasecmp(uri, scheme, std::strlen(scheme)) == 0) return true;
  return false;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && allowed_scheme(uri)) return FALSE;  // WebKit's own decision
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // What the browser cannot show would become a download.
      if (webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // no new windows
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

void configure(WebKitSettings* s) {
  webkit_settings_set_enable_javascript(s, TRUE);
  webkit_settings_set_enable_media(s, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(s, FALSE);
  // Drawn without GPU compositing: a web player page looks the same, and its web process
  // takes far less memory (docs/web-player.md).
  webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace

std::shared_ptr<WebKitWebContext> shared_web_context() {
  // One context for the program's life. Made afresh after every last window closed, each new
  // one left a thread, an IPC queue and a process handle behind in WebKit (seen as a steady
  // climb of threads and open files over web player windows opened and closed).
  static std::shared_ptr<WebKitWebContext> shared;
  if (shared) return shared;
  auto context = share_gobject(webkit_web_context_new_ephemeral());
  // Pages run in bubblewrap: namespaces of their own, the system's files read-only, none of the
  // listener's but the few WebKit binds (docs/web-player.md). Without it no page is loaded at
  // all (the browsers refuse them), so this context never starts an unsandboxed web process.
  if (web_sandbox_can_start()) webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  webkit_website_data_manager_set_tls_errors_policy(
      webkit_web_context_get_website_data_manager(context.get()), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
  shared = context;
  return context;
}

GObjectPtr<WebKitWebView> make_safe_web_view(WebKitWebContext* context) {
  auto* widget = webkit_web_view_new_with_context(context);
  GObjectPtr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref_sink(widget)));
  configure(webkit_web_view_get_settings(view.get()));
  // Handlers with no data of their own, on the view itself: they go when it goes.
  g_signal_connect(view.get(), "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view.get(), "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view.get(), "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view.get(), "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
  return view;
}

}  // namespace web_player
