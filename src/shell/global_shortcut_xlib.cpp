// Opens libX11.so.6 with dlopen and resolves the grabber's entry points by name.
#include "shell/global_shortcut_xlib.hpp"

#include <dlfcn.h>

namespace pavrin_lib::shell {

namespace {

// Loads Xlib at run time and fills a table of function pointers, so the program can start on a
// system without the library and report that as an error. load opens the library and runs resolve
// for each entry point, and the destructor closes it.
template <class F>
bool resolve(void* handle, const char* name, F& slot, std::string& missing) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  if (!slot) missing = name;
  return slot != nullptr;
}

}  // namespace

std::expected<std::shared_ptr<const Xlib>, std::string> Xlib::load() {
  void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, which std::string must not be built from.
    const char* error = dlerror();
    return std::unexpected("无法加载 libX11.so.6：" + std::string(error ? error : "未知错误") + "。");
  }
  std::shared_ptr<Xlib> x(new Xlib());
  // Stored before the lookups, so that a failed one closes the library through the destructor.
  x->handle_ = handle;
  std::string missing;
  // The chain stops at the first name not found, which missing then holds. Without XSync, the
  // seventh, the later pointers are not looked up.
  bool ok = resolve(handle, "XOpenDisplay", x->open_display, missing) &&
            resolve(handle, "XCloseDisplay", x->close_display, missing) &&
            resolve(handle, "XDefaultRootWindow", x->default_root_window, missing) &&
            resolve(handle, "XConnectionNumber", x->connection_number, missing) &&
            resolve(handle, "XGrabKey", x->grab_key, missing) &&
            resolve(handle, "XUngrabKey", x->ungrab_key, missing) &&
            resolve(handle, "XSync", x->sync, missing) &&
            resolve(handle, "XSetErrorHandler", x->set_error_handler, missing) &&
            resolve(handle, "XPending", x->pending, missing) &&
            resolve(handle, "XNextEvent", x->next_event, missing) &&
            resolve(handle, "XkbSetDetectableAutoRepeat", x->set_detectable_auto_repeat, missing) &&
            resolve(handle, "XKeysymToKeycode", x->keysym_to_keycode, missing) &&
            resolve(handle, "XGetModifierMapping", x->get_modifier_mapping, missing) &&
            resolve(handle, "XFreeModifiermap", x->free_modifiermap, missing) &&
            resolve(handle, "XRefreshKeyboardMapping", x->refresh_keyboard_mapping, missing) &&
            resolve(handle, "XGetErrorText", x->get_error_text, missing);
  if (!ok) return std::unexpected("libX11.so.6 缺少函数 " + missing + "。");
  return x;
}

// The pointers are invalid after this, so whoever calls them must keep the shared pointer.
Xlib::~Xlib() {
  if (handle_) dlclose(handle_);
}

}  // namespace pavrin_lib::shell
