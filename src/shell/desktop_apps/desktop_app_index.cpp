// Matches windows to installed desktop entries through GIO's GDesktopAppInfo.
#include "shell/desktop_apps/desktop_app_index.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <vector>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

namespace {

struct Entry {
  GObjectPtr<GDesktopAppInfo> info;
  std::string id;       // without ".desktop"
  std::string wm_class;
  std::string executable;  // the file name of the Exec program
  bool shown = false;
};

std::string file_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  return !a.empty() && g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::vector<Entry> read_entries() {
  std::vector<Entry> entries;
  GList* all = g_app_info_get_all();
  for (GList* node = all; node != nullptr; node = node->next) {
    auto app = adopt(static_cast<GAppInfo*>(node->data));
    if (!G_IS_DESKTOP_APP_INFO(app.get())) continue;
    Entry entry;
    entry.info = retain(G_DESKTOP_APP_INFO(app.get()));
    const char* id = g_app_info_get_id(app.get());
    entry.id = id ? id : "";
    if (entry.id.ends_with(".desktop")) entry.id.resize(entry.id.size() - 8);
    const char* wm_class = g_desktop_app_info_get_startup_wm_class(entry.info.get());
    entry.wm_class = wm_class ? wm_class : "";
    const char* executable = g_app_info_get_executable(app.get());
    entry.executable = executable ? file_name(executable) : "";
    entry.shown = g_app_info_should_show(app.get());
    entries.push_back(std::move(entry));
  }
  g_list_free(all);
  return entries;
}

}  // namespace

struct DesktopAppIndex::Entries {
  std::optional<std::vector<Entry>> list;
  GObjectPtr<GAppInfoMonitor> monitor;
  gulong handler = 0;

  Entries() : monitor(g_app_info_monitor_get()) {
    if (monitor) {
      handler = g_signal_connect(monitor.get(), "changed",
                                 G_CALLBACK(+[](GAppInfoMonitor*, gpointer self) {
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

std::optional<DesktopAppMatch> DesktopAppIndex::find(const std::string& instance, const std::string& class_name,
                                                     const std::string& program_path) {
  if (!entries_->list) entries_->list = read_entries();
  const auto& entries = *entries_->list;
  const std::string program = program_path.empty() ? instance : file_name(program_path);

  using Test = bool (*)(const Entry&, const std::string& instance, const std::string& klass, const std::string& program);
  struct Rule {
    Test test;
    const char* matched_by;
  };
  static constexpr Rule kRules[] = {
      {[](const Entry& e, const std::string& i, const std::string& c, const std::string&) {
         return !e.wm_class.empty() && (e.wm_class == c || e.wm_class == i);
       },
       "startup_wm_class"},
      {[](const Entry& e, const std::string& i, const std::string& c, const std::string&) {
         return same_ignoring_case(e.wm_class, c) || same_ignoring_case(e.wm_class, i);
       },
       "startup_wm_class"},
      {[](const Entry& e, const std::string& i, const std::string& c, const std::string&) {
         return same_ignoring_case(e.id, c) || same_ignoring_case(e.id, i);
       },
       "desktop_id"},
      {[](const Entry& e, const std::string&, const std::string&, const std::string& p) {
         return !p.empty() && e.executable == p;
       },
       "executable"},
  };
  for (const auto& rule : kRules) {
    const Entry* found = nullptr;
    for (const auto& entry : entries) {
      if (!rule.test(entry, instance, class_name, program)) continue;
      if (!found || (entry.shown && !found->shown)) found = &entry;
      if (found->shown) break;
    }
    if (!found) continue;
    GAppInfo* app = G_APP_INFO(found->info.get());
    DesktopAppMatch match;
    const char* id = g_app_info_get_id(app);
    match.id = id ? id : "";
    const char* name = g_app_info_get_display_name(app);
    match.name = name ? name : found->id;
    if (GIcon* icon = g_app_info_get_icon(app)) {
      GCharPtr text(g_icon_to_string(icon));
      match.icon = text ? text.get() : "";
    }
    match.matched_by = rule.matched_by;
    return match;
  }
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
