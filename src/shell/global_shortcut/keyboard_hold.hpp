// The keyboard held for one window while its page records a key combination.
#pragma once

#include <gtk/gtk.h>

#include <expected>
#include <string>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

// An active grab outranks every passive one, so while it lasts the combinations the window
// manager or another program grabs on the root window reach the page as ordinary key presses
// instead of firing there. It is GDK's seat grab on the window itself: the focus stays where GTK
// keeps it, so the page is not told it lost the focus. The hold ends when the page lets go, and on
// its own when the window loses the focus, is hidden or another client breaks the grab.
// UI thread only.
class KeyboardHold {
 public:
  KeyboardHold() = default;
  ~KeyboardHold() { release(); }
  KeyboardHold(const KeyboardHold&) = delete;
  KeyboardHold& operator=(const KeyboardHold&) = delete;

  // Holding the same window again keeps the one grab.
  std::expected<void, std::string> hold(GtkWindow* window);
  void release();

 private:
  static gboolean on_lost(GtkWidget*, GdkEvent*, gpointer self);

  GObjectPtr<GtkWindow> window_;
  GdkSeat* seat_ = nullptr;
  gulong handlers_[3] = {};
};

}  // namespace pavrin_lib::shell
