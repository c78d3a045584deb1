// libayatana-appindicator3 (or libappindicator3), opened at run time: the typed entry points.
#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string>

// The libraries' own opaque types; their headers are not needed to call them.
struct _AppIndicator;
struct _GtkMenu;

namespace pavrin_lib::shell {

inline constexpr const char* kAppIndicatorLibraryNames[] = {"libayatana-appindicator3.so.1", "libappindicator3.so.1"};

class AppIndicatorLibrary {
 public:
  using Indicator = _AppIndicator;
  enum Category : int { kApplicationStatus = 0 };
  enum Status : int { kPassive = 0, kActive = 1 };

  // Tries the names in order. When none loads, the error text begins "Failed to load
  // ayatana-appindicator3 or appindicator3 dynamic library" and gives the loader's error for
  // each name tried.
  static std::expected<std::shared_ptr<const AppIndicatorLibrary>, std::string> load(
      std::span<const char* const> names = kAppIndicatorLibraryNames);
  ~AppIndicatorLibrary();
  AppIndicatorLibrary(const AppIndicatorLibrary&) = delete;
  AppIndicatorLibrary& operator=(const AppIndicatorLibrary&) = delete;

  const std::string& name() const { return name_; }

  Indicator* (*new_indicator)(const char* id, const char* icon_name, int category) = nullptr;
  void (*set_status)(Indicator* self, int status) = nullptr;
  void (*set_menu)(Indicator* self, _GtkMenu* menu) = nullptr;
  void (*set_icon_full)(Indicator* self, const char* icon_name, const char* icon_desc) = nullptr;
  void (*set_icon_theme_path)(Indicator* self, const char* icon_theme_path) = nullptr;
  void (*set_label)(Indicator* self, const char* label, const char* guide) = nullptr;
  void (*set_title)(Indicator* self, const char* title) = nullptr;

 private:
  AppIndicatorLibrary() = default;
  void* handle_ = nullptr;
  std::string name_;
};

}  // namespace pavrin_lib::shell
