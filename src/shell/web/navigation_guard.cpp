// Navigation decisions for the main frame and every subframe, and refusal of window.open.
#include "shell/web/navigation_guard.hpp"

#include <string_view>

#include "shell/core/shell_core.hpp"
#include "shell/web/page_origin.hpp"

namespace pavrin_lib::shell {

namespace {

// The two addresses must match exactly; they have no host, so the origin comparison below would
// refuse them.
bool allowed(const ShellCore& core, std::string_view uri) {
  // Empty frames inherit the origin of the document that made them.
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  return is_page_origin(core.config(), uri);
}

// TRUE tells WebKit that the decision was settled here, so each branch returning it must first
// call use or ignore.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const auto& core = *static_cast<const ShellCore*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A request without an address is refused like a foreign one.
      if (uri && allowed(core, uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // Other kinds, such as response decisions, keep WebKit's default handling.
    default:
      return FALSE;
  }
}

// Null tells WebKit that no view was made, so a request that reaches this signal opens nothing.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

// The handler keeps a plain pointer to the core, which must therefore outlive the view's signals.
// Connect before the first load, or that navigation goes unjudged.
void guard_navigation(ShellCore& core, WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &core);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace pavrin_lib::shell
