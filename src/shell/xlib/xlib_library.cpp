// Opens libX11.so.6 with dlopen and resolves the entry points by name.
#include "shell/xlib/xlib_library.hpp"

#include <dlfcn.h>

#include <cstdlib>

#include "shell/core/dl_symbol.hpp"

namespace pavrin_lib::shell {

// Opens libX11 at run time and hands out its functions as typed pointers, all or nothing: one
// missing symbol fails the whole load. The handle is stored before the symbols are resolved, so on
// such a failure the destructor closes the library. Callers must hold the shared pointer for as
// long as they call through it; open_session_display() uses the resolved pointers to connect.
std::expected<std::shared_ptr<const Xlib>, std::string> Xlib::load() {
  void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    return std::unexpected("无法加载 libX11.so.6：" + std::string(error ? error : "未知错误") + "。");
  }
  std::shared_ptr<Xlib> x(new Xlib());
  x->handle_ = handle;
  std::string missing;
  // The chain stops at the first symbol that fails, which is the one the message names. A new
  // entry point needs both a member in the class and a line here.
  bool ok = resolve_dl_symbol(handle, "XOpenDisplay", x->open_display, missing) &&
            resolve_dl_symbol(handle, "XCloseDisplay", x->close_display, missing) &&
            resolve_dl_symbol(handle, "XDefaultRootWindow", x->default_root_window, missing) &&
            resolve_dl_symbol(handle, "XConnectionNumber", x->connection_number, missing) &&
            resolve_dl_symbol(handle, "XGrabKey", x->grab_key, missing) &&
            resolve_dl_symbol(handle, "XUngrabKey", x->ungrab_key, missing) &&
            resolve_dl_symbol(handle, "XSync", x->sync, missing) &&
            resolve_dl_symbol(handle, "XSetErrorHandler", x->set_error_handler, missing) &&
            resolve_dl_symbol(handle, "XPending", x->pending, missing) &&
            resolve_dl_symbol(handle, "XNextEvent", x->next_event, missing) &&
            resolve_dl_symbol(handle, "XkbSetDetectableAutoRepeat", x->set_detectable_auto_repeat, missing) &&
            resolve_dl_symbol(handle, "XKeysymToKeycode", x->keysym_to_keycode, missing) &&
            resolve_dl_symbol(handle, "XGetModifierMapping", x->get_modifier_mapping, missing) &&
            resolve_dl_symbol(handle, "XFreeModifiermap", x->free_modifiermap, missing) &&
            resolve_dl_symbol(handle, "XRefreshKeyboardMapping", x->refresh_keyboard_mapping, missing) &&
            resolve_dl_symbol(handle, "XGetErrorText", x->get_error_text, missing) &&
            resolve_dl_symbol(handle, "XSelectInput", x->select_input, missing) &&
            resolve_dl_symbol(handle, "XGetWindowProperty", x->get_window_property, missing) &&
            resolve_dl_symbol(handle, "XInternAtoms", x->intern_atoms, missing) &&
            resolve_dl_symbol(handle, "XFree", x->free, missing);
  if (!ok) return std::unexpected("libX11.so.6 缺少函数 " + missing + "。");
  return x;
}

Xlib::~Xlib() {
  if (handle_) dlclose(handle_);
}

std::expected<Display*, std::string> Xlib::open_session_display() const {
  // A null name makes Xlib read DISPLAY itself; the variable is fetched below only for the
  // message, where an unset one appears as an empty name. The caller owns the connection and must
  // close it before letting go of the library.
  Display* display = open_display(nullptr);
  if (display) return display;
  const char* name = std::getenv("DISPLAY");
  return std::unexpected("无法连接 X 显示服务器“" + std::string(name ? name : "") + "”。");
}

}  // namespace pavrin_lib::shell
