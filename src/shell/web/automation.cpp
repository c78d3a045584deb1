// WebDriver support: --automation read from /proc/self/cmdline, the main view handed to the session.
#include "shell/web/automation.hpp"

#ifdef PAVRIN_TESTING
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/core/shell_core.hpp"
#include "shell/web/web_window.hpp"
#endif

namespace pavrin_lib::shell {

#ifdef PAVRIN_TESTING

namespace {

// main() gives run() no arguments, so the switch is read from the kernel's copy of argv.
bool automation_requested() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t start = all.find('\0');  // skip the program name
  while (start != std::string::npos && start + 1 < all.size()) {
    std::size_t end = all.find('\0', start + 1);
    if (all.compare(start + 1, (end == std::string::npos ? all.size() : end) - start - 1, "--automation") == 0) {
      return true;
    }
    start = end;
  }
  return false;
}

guint version_part(std::string_view& rest) {
  guint value = 0;
  auto [next, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  rest.remove_prefix(static_cast<std::size_t>(next - rest.data()));
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  return ec == std::errc() ? value : 0;
}

// The driver closes the browsing contexts it was given when its session ends, and a driver that
// started the program waits for it to end. A person's close only hides the window, so without this
// the driver polls the window for minutes before it kills the program; quitting through the exit
// pass ends the run the way a quit from the tray does.
void on_view_close(WebKitWebView*, gpointer data) {
  auto& core = *static_cast<ShellCore*>(data);
  core.post([&core] { core.request_exit(0); });
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& core = *static_cast<ShellCore*>(data);
  if (core.config().windows.empty()) return nullptr;
  WebWindow* main = core.window(core.config().windows.front().label);
  if (!main) return nullptr;
  WebKitWebView* view = main->view();
  // A session may ask for its browsing context more than once; one handler is enough.
  if (g_signal_handler_find(view, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(on_view_close),
                            nullptr) == 0) {
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), data);
  }
  return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& core = *static_cast<ShellCore*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, core.config().package_name.c_str());
  std::string_view version = core.config().version;
  guint major = version_part(version), minor = version_part(version), micro = version_part(version);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

bool enable_automation_if_requested(ShellCore& core, WebKitWebContext* context) {
  if (!automation_requested()) return false;
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &core);
  return true;
}

#else

bool enable_automation_if_requested(ShellCore&, WebKitWebContext*) { return false; }

#endif

}  // namespace pavrin_lib::shell
