// Opens the AppIndicator library with dlopen and resolves its entry points by name.
#include "shell/tray/appindicator_library.hpp"

#include <dlfcn.h>

#include "shell/core/dl_symbol.hpp"

namespace pavrin_lib::shell {

// Walks the names in order and returns the first library that opens and has all seven entry
// points. A name that fails either step adds a line to the error text, which is returned only when
// no name is left; an empty list gives the bare message.
std::expected<std::shared_ptr<const AppIndicatorLibrary>, std::string> AppIndicatorLibrary::load(
    std::span<const char* const> names) {
  std::string failures;
  for (const char* name : names) {
    // Never unloaded: the library registers GObject types, which outlive any handle.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      const char* error = dlerror();
      failures += "\n" + std::string(error ? error : name);
      continue;
    }
    // The private constructor rules out std::make_shared. Once handle_ is set, the destructor
    // closes it, also when a symbol is missing and the loop moves on.
    std::shared_ptr<AppIndicatorLibrary> library(new AppIndicatorLibrary());
    library->handle_ = handle;
    library->name_ = name;
    std::string missing;
    // The chain stops at the first failed lookup, so later entry points stay null.
    bool ok = resolve_dl_symbol(handle, "app_indicator_new", library->new_indicator, missing) &&
              resolve_dl_symbol(handle, "app_indicator_set_status", library->set_status, missing) &&
              resolve_dl_symbol(handle, "app_indicator_set_menu", library->set_menu, missing) &&
              resolve_dl_symbol(handle, "app_indicator_set_icon_full", library->set_icon_full, missing) &&
              resolve_dl_symbol(handle, "app_indicator_set_icon_theme_path", library->set_icon_theme_path, missing) &&
              resolve_dl_symbol(handle, "app_indicator_set_label", library->set_label, missing) &&
              resolve_dl_symbol(handle, "app_indicator_set_title", library->set_title, missing);
    if (ok) return library;
    failures += "\n" + std::string(name) + ": undefined symbol " + missing;
  }
  return std::unexpected("Failed to load ayatana-appindicator3 or appindicator3 dynamic library" + failures);
}

AppIndicatorLibrary::~AppIndicatorLibrary() {
  // Because of RTLD_NODELETE this gives back the reference but leaves the code mapped.
  if (handle_) dlclose(handle_);
}

}  // namespace pavrin_lib::shell
