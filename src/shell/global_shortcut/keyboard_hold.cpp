// GDK's keyboard grab on the recording window, and the events that end it.
#include "shell/global_shortcut/keyboard_hold.hpp"

#include <array>
#include <string_view>

namespace pavrin_lib::shell {

namespace {

// Takes GDK's keyboard grab for one window and turns a refusal into a message. hold takes the grab
// and connects the signals that mean it is lost; on_lost and the destructor both end in release,
// which undoes it and does nothing when no window is held.
struct GrabRefusal {
  GdkGrabStatus status;
  std::string_view text;
};

// hold reads entry 1 by index for a window that is not mapped, so the order matters.
constexpr std::array kRefusals{
    GrabRefusal{GDK_GRAB_ALREADY_GRABBED, "无法独占键盘：另一个程序正独占着键盘。"},
    GrabRefusal{GDK_GRAB_NOT_VIEWABLE, "无法独占键盘：窗口没有显示。"},
    GrabRefusal{GDK_GRAB_FROZEN, "无法独占键盘：另一个程序冻结了键盘。"},
};
constexpr std::string_view kRefusedOtherwise = "无法独占键盘。";

// The signals after which the grab is no longer what the page asked for.
constexpr std::array<const char*, 3> kLosingSignals{"focus-out-event", "unmap-event", "grab-broken-event"};

}  // namespace

std::expected<void, std::string> KeyboardHold::hold(GtkWindow* window) {
  if (window_ && window_.get() == window) return {};
  // An earlier window's grab ends first, and stays ended if the new one is refused.
  release();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !gtk_widget_get_mapped(GTK_WIDGET(window))) return std::unexpected(std::string(kRefusals[1].text));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  const GdkGrabStatus status =
      gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr, nullptr, nullptr);
  if (status != GDK_GRAB_SUCCESS) {
    for (const GrabRefusal& refusal : kRefusals) {
      if (refusal.status == status) return std::unexpected(std::string(refusal.text));
    }
    return std::unexpected(std::string(kRefusedOtherwise));
  }
  window_ = retain(window);
  seat_ = seat;
  // handlers_ has three slots, one per signal; another signal needs another slot.
  for (std::size_t i = 0; i < kLosingSignals.size(); ++i) {
    handlers_[i] = g_signal_connect(window, kLosingSignals[i], G_CALLBACK(&KeyboardHold::on_lost), this);
  }
  return {};
}

void KeyboardHold::release() {
  if (!window_) return;
  // The handlers go before the ungrab, so events it causes cannot re-enter release through
  // on_lost.
  for (gulong& handler : handlers_) {
    if (handler) g_signal_handler_disconnect(window_.get(), handler);
    handler = 0;
  }
  gdk_seat_ungrab(seat_);
  seat_ = nullptr;
  window_.reset();
}

gboolean KeyboardHold::on_lost(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<KeyboardHold*>(self)->release();
  return FALSE;  // the window's own handling goes on
}

}  // namespace pavrin_lib::shell
