// libX11, opened at run time: the typed entry points of the shortcut grabber and the desktop watch.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace pavrin_lib::shell {

// Owns the dlopen handle; the function pointers are valid while it lives.
class Xlib {
 public:
  static std::expected<std::shared_ptr<const Xlib>, std::string> load();

  // A connection of its own to the display named by $DISPLAY, or the sentence saying which one
  // could not be reached.
  std::expected<Display*, std::string> open_session_display() const;
  ~Xlib();
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;

  decltype(&::XOpenDisplay) open_display = nullptr;
  decltype(&::XCloseDisplay) close_display = nullptr;
  decltype(&::XDefaultRootWindow) default_root_window = nullptr;
  decltype(&::XConnectionNumber) connection_number = nullptr;
  decltype(&::XGrabKey) grab_key = nullptr;
  decltype(&::XUngrabKey) ungrab_key = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XSetErrorHandler) set_error_handler = nullptr;
  decltype(&::XPending) pending = nullptr;
  decltype(&::XNextEvent) next_event = nullptr;
  decltype(&::XkbSetDetectableAutoRepeat) set_detectable_auto_repeat = nullptr;
  decltype(&::XKeysymToKeycode) keysym_to_keycode = nullptr;
  decltype(&::XGetModifierMapping) get_modifier_mapping = nullptr;
  decltype(&::XFreeModifiermap) free_modifiermap = nullptr;
  decltype(&::XRefreshKeyboardMapping) refresh_keyboard_mapping = nullptr;
  decltype(&::XGetErrorText) get_error_text = nullptr;
  decltype(&::XSelectInput) select_input = nullptr;
  decltype(&::XGetWindowProperty) get_window_property = nullptr;
  decltype(&::XInternAtoms) intern_atoms = nullptr;
  decltype(&::XFree) free = nullptr;

 private:
  Xlib() = default;
  void* handle_ = nullptr;
};

// A facility's inner part on a libX11 connection of its own: libX11 loaded, the session's display
// opened, `Impl` made from them and `args`, then opened; otherwise the first failure's sentence.
// An `Impl` that fails to open closes the display itself.
template <class Impl, class... Args>
std::expected<std::unique_ptr<Impl>, std::string> open_on_session_display(Args&&... args) {
  auto x = Xlib::load();
  if (!x) return std::unexpected(x.error());
  auto display = (*x)->open_session_display();
  if (!display) return std::unexpected(display.error());
  auto impl = std::make_unique<Impl>(*x, *display, std::forward<Args>(args)...);
  if (auto opened = impl->open(); !opened) return std::unexpected(opened.error());
  return impl;
}

}  // namespace pavrin_lib::shell
