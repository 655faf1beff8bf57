// Where the web view may go: the app's own pages stay, web links open in the system browser,
// everything else is refused. A reload is refused too: it would throw the open document and
// its unsaved stamps away.
#include "shell/url_policy.h"
#include "shell/window.h"

namespace shell {

bool Window::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return false;  // responses: WebKit's default
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) {
    webkit_policy_decision_ignore(decision);
    return true;
  }
  std::string path;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (asset_path_of(target, path) || target.starts_with("about:") ||
       target.starts_with("data:") || target.starts_with("blob:"))) {
    webkit_policy_decision_use(decision);
    return true;
  }
  // A file dropped onto the window: opened by the page instead (file_drop.cc).
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && open_dropped_file(target)) {
    webkit_policy_decision_ignore(decision);
    return true;
  }
  // Web links the user clicked open in the system browser; the view never leaves the app.
  if (is_openable_url(target) &&
      (webkit_navigation_action_is_user_gesture(action) ||
       webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)) {
    open_url(target);
  }
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace shell
