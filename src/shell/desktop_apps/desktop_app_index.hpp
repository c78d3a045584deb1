// The desktop entries installed on the system, searched for the application a window belongs to.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavrin_lib::shell {

// What a window tells about the application it belongs to.
struct WindowClues {
  std::vector<std::string> desktop_ids;  // the entries it names itself, strongest first, without ".desktop"
  std::string instance;                  // WM_CLASS
  std::string class_name;
  std::string program_path;  // its process's executable, or empty
};

struct DesktopAppMatch {
  std::string id;          // the desktop file id, e.g. "firefox-esr.desktop"
  std::string name;        // its display name, in the session's language
  std::string icon;        // its icon as GIO serialises it (a theme name or a file), or empty
  std::string matched_by;  // "application_id", "startup_wm_class", "desktop_id" or "executable"
};

// Read on first use and read again after GIO reports a change of the installed entries. Lives on
// the UI thread, like every GIO and GTK object the shell holds.
class DesktopAppIndex {
 public:
  DesktopAppIndex();
  ~DesktopAppIndex();
  DesktopAppIndex(const DesktopAppIndex&) = delete;
  DesktopAppIndex& operator=(const DesktopAppIndex&) = delete;

  // In this order: the entry the window names itself; one whose StartupWMClass is the class or
  // instance name (exactly, then ignoring case); one whose file id is that name, then one whose
  // reverse-DNS id ends in it (org.xfce.mousepad); one whose Exec program has the executable's file
  // name (or, without a process, the instance name). Among several, the plain launcher wins: one
  // the menus show that is no settings entry, then one whose command takes no arguments.
  std::optional<DesktopAppMatch> find(const WindowClues& window);

 private:
  struct Entries;
  std::unique_ptr<Entries> entries_;
};

}  // namespace pavrin_lib::shell
