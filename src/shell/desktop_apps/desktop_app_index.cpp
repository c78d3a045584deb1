// Matches windows to installed desktop entries through GIO's GDesktopAppInfo.
#include "shell/desktop_apps/desktop_app_index.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstring>
#include <memory>
#include <vector>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

namespace {

// Frees the strings together with the array that holds them, as GLib's split and parse functions
// hand them out.
struct StrvFree {
  void operator()(gchar** list) const noexcept { g_strfreev(list); }
};
using GStrvPtr = std::unique_ptr<gchar*, StrvFree>;

// One installed entry with the texts find compares, copied once so that matching does not ask GIO
// again. The reference in info keeps the GIO object usable for to_match.
struct Entry {
  GObjectPtr<GDesktopAppInfo> info;
  std::string id;       // without ".desktop"
  std::string wm_class;
  std::string executable;  // the file name of the Exec program
  // How far from the plain launcher a user starts the application by: hidden or settings entries
  // (mousepad's preferences share its executable) rank 2 higher, a command with arguments 1.
  int rank = 0;
};

// Gives "mousepad" for "/usr/bin/mousepad"; a name without a slash comes back unchanged.
std::string file_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// An empty text matches nothing, so an entry without a window class is not paired with a window
// that has none. Only ASCII letters are folded, whatever the locale.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  return !a.empty() && g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The last part of a reverse-DNS id ("mousepad" of "org.xfce.mousepad"); empty for an id without one.
std::string last_id_part(const std::string& id) {
  // Relies on the id having lost ".desktop" already; otherwise that suffix would be the last part
  // of every such id.
  const auto dot = id.rfind('.');
  return dot == std::string::npos ? std::string() : id.substr(dot + 1);
}

// An entry counts as settings by its id's ending or by its categories; one without categories is
// judged by the id alone.
bool settings_entry(GDesktopAppInfo* info, const std::string& id) {
  if (id.ends_with("-settings")) return true;
  const char* categories = g_desktop_app_info_get_categories(info);
  if (categories == nullptr) return false;
  // Whole names are compared, so a category such as "DesktopSettings" does not count. The empty
  // piece after a closing semicolon matches nothing.
  GStrvPtr list(g_strsplit(categories, ";", -1));
  for (char** category = list.get(); *category != nullptr; ++category) {
    if (std::string_view(*category) == "Settings") return true;
  }
  return false;
}

// Field codes (%U, %f...) stand for what is opened, not for a different way to start the program.
bool takes_arguments(GAppInfo* app) {
  const char* line = g_app_info_get_commandline(app);
  gchar** raw = nullptr;
  // A missing or unparsable command line counts as one without arguments, so it does not worsen
  // the rank.
  if (line == nullptr || !g_shell_parse_argv(line, nullptr, &raw, nullptr)) return false;
  GStrvPtr argv(raw);
  // Starts after the program itself, which a successful parse guarantees. "mousepad %U" gives
  // false, "mousepad --preferences" gives true.
  for (char** arg = argv.get() + 1; *arg != nullptr; ++arg) {
    if (!(std::strlen(*arg) == 2 && (*arg)[0] == '%')) return true;
  }
  return false;
}

std::vector<Entry> read_entries() {
  std::vector<Entry> entries;
  GList* all = g_app_info_get_all();
  for (GList* node = all; node != nullptr; node = node->next) {
    // Takes over the reference the list holds for this element, so it is released at the end of
    // each round, skipped entries included.
    auto app = adopt(static_cast<GAppInfo*>(node->data));
    if (!G_IS_DESKTOP_APP_INFO(app.get())) continue;
    Entry entry;
    entry.info = retain(G_DESKTOP_APP_INFO(app.get()));
    const char* id = g_app_info_get_id(app.get());
    entry.id = id ? id : "";
    // Cuts the 8 characters of ".desktop", so that ids compare directly with
    // WindowClues::desktop_ids.
    if (entry.id.ends_with(".desktop")) entry.id.resize(entry.id.size() - 8);
    const char* wm_class = g_desktop_app_info_get_startup_wm_class(entry.info.get());
    entry.wm_class = wm_class ? wm_class : "";
    const char* executable = g_app_info_get_executable(app.get());
    entry.executable = executable ? file_name(executable) : "";
    const bool hidden = !g_app_info_should_show(app.get()) || settings_entry(entry.info.get(), entry.id);
    // Ranks run from 0 to 3: a shown entry running "mousepad %U" gets 0, a settings entry running
    // "mousepad --preferences" gets 3.
    entry.rank = (hidden ? 2 : 0) + (takes_arguments(app.get()) ? 1 : 0);
    entries.push_back(std::move(entry));
  }
  // Frees the list nodes only; the elements were released one by one in the loop.
  g_list_free(all);
  return entries;
}

// Asks GIO for the id again because the result carries the full file id, while entry.id has lost
// its suffix. The shortened id still serves as the name when GIO gives none.
DesktopAppMatch to_match(const Entry& entry, const char* matched_by) {
  GAppInfo* app = G_APP_INFO(entry.info.get());
  DesktopAppMatch match;
  const char* id = g_app_info_get_id(app);
  match.id = id ? id : "";
  const char* name = g_app_info_get_display_name(app);
  match.name = name ? name : entry.id;
  if (GIcon* icon = g_app_info_get_icon(app)) {
    GCharPtr text(g_icon_to_string(icon));
    match.icon = text ? text.get() : "";
  }
  match.matched_by = matched_by;
  return match;
}

}  // namespace

// The cached entries and the monitor that invalidates them. An unset list means it must be read,
// which differs from a list that was read and is empty. The signal handler keeps this object's
// address, so it must stay in place while connected.
struct DesktopAppIndex::Entries {
  std::optional<std::vector<Entry>> list;
  GObjectPtr<GAppInfoMonitor> monitor;
  gulong handler = 0;

  Entries() : monitor(g_app_info_monitor_get()) {
    if (monitor) {
      handler = g_signal_connect(monitor.get(), "changed",
                                 G_CALLBACK(+[](GAppInfoMonitor*, gpointer self) {
                                   // Only drops the list; the next find reads it again. Matches
                                   // already returned hold their own strings and are unaffected.
                                   static_cast<Entries*>(self)->list.reset();
                                 }),
                                 this);
    }
  }
  ~Entries() {
    if (monitor && handler) g_signal_handler_disconnect(monitor.get(), handler);
  }
};

DesktopAppIndex::DesktopAppIndex() : entries_(std::make_unique<Entries>()) {}
DesktopAppIndex::~DesktopAppIndex() = default;

std::optional<DesktopAppMatch> DesktopAppIndex::find(const WindowClues& window) {
  if (!entries_->list) entries_->list = read_entries();
  const auto& entries = *entries_->list;

  // A window that names its entry is taken at its word, whatever the entry's kind.
  for (const auto& named : window.desktop_ids) {
    // The window's ids form the outer loop, so its strongest id wins over the order of the
    // installed entries.
    for (const auto& entry : entries) {
      if (entry.id == named) return to_match(entry, "application_id");
    }
  }

  using Test = bool (*)(const Entry&, const WindowClues&, const std::string& program);
  struct Rule {
    Test test;
    const char* matched_by;
  };
  // Ordered from strongest evidence to weakest. The first rule that matches any entry decides,
  // even if a later rule would find one of lower rank.
  static constexpr Rule kRules[] = {
      {[](const Entry& e, const WindowClues& w, const std::string&) {
         // The emptiness check matters here because plain equality would pair an entry without a
         // class with a window whose class or instance is empty.
         return !e.wm_class.empty() && (e.wm_class == w.class_name || e.wm_class == w.instance);
       },
       "startup_wm_class"},
      {[](const Entry& e, const WindowClues& w, const std::string&) {
         return same_ignoring_case(e.wm_class, w.class_name) || same_ignoring_case(e.wm_class, w.instance);
       },
       "startup_wm_class"},
      {[](const Entry& e, const WindowClues& w, const std::string&) {
         return same_ignoring_case(e.id, w.class_name) || same_ignoring_case(e.id, w.instance);
       },
       "desktop_id"},
      {[](const Entry& e, const WindowClues& w, const std::string&) {
         const std::string last = last_id_part(e.id);
         return same_ignoring_case(last, w.class_name) || same_ignoring_case(last, w.instance);
       },
       "desktop_id"},
      {[](const Entry& e, const WindowClues&, const std::string& p) { return !p.empty() && e.executable == p; },
       "executable"},
  };
  const std::string program = window.program_path.empty() ? window.instance : file_name(window.program_path);
  for (const auto& rule : kRules) {
    const Entry* found = nullptr;
    for (const auto& entry : entries) {
      if (!rule.test(entry, window, program)) continue;
      // The strict comparison keeps the earlier of two entries with equal rank.
      if (!found || entry.rank < found->rank) found = &entry;
      // No rank is below 0, so the rest need not be tested.
      if (found->rank == 0) break;
    }
    if (found) return to_match(*found, rule.matched_by);
  }
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
