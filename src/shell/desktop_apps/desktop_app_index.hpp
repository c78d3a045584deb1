// The desktop entries installed on the system, searched for the application a window belongs to.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pavrin_lib::shell {

struct DesktopAppMatch {
  std::string id;          // the desktop file id, e.g. "firefox-esr.desktop"
  std::string name;        // its display name, in the session's language
  std::string icon;        // its icon as GIO serialises it (a theme name or a file), or empty
  std::string matched_by;  // "startup_wm_class", "desktop_id" or "executable"
};

// Read on first use and read again after GIO reports a change of the installed entries. Lives on
// the UI thread, like every GIO and GTK object the shell holds.
class DesktopAppIndex {
 public:
  DesktopAppIndex();
  ~DesktopAppIndex();
  DesktopAppIndex(const DesktopAppIndex&) = delete;
  DesktopAppIndex& operator=(const DesktopAppIndex&) = delete;

  // In this order: an entry whose StartupWMClass is the class or instance name (exactly, then
  // ignoring case); one whose file id is that name; one whose Exec program has the executable's
  // file name (or, without a process, the instance name). Entries the menus show win ties.
  std::optional<DesktopAppMatch> find(const std::string& instance, const std::string& class_name,
                                      const std::string& program_path);

 private:
  struct Entries;
  std::unique_ptr<Entries> entries_;
};

}  // namespace pavrin_lib::shell
