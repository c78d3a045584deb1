// One application window: a GTK toplevel holding the web view that shows its page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "shell/bridge/bridge.hpp"
#include "shell/core/app_config.hpp"
#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

class ShellCore;

class WebWindow {
 public:
  // Builds the window and loads its page; nothing is shown until present_initially().
  static std::expected<std::unique_ptr<WebWindow>, std::string> create(ShellCore& core, const WindowConfig& config);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const WindowConfig& config() const { return config_; }
  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* view() const { return view_; }

  // Applies the configured start state: visible, focused, maximised, full-screen.
  void present_initially();
  void show();
  void hide();
  void minimize();
  void minimize_if_hidden();
  void unminimize();
  void focus();
  // Where the window is while it is shown in its normal state (see Window::place).
  std::optional<WindowPlace> place() const;
  // Destroys the toplevel; the application forgets the window while this runs.
  void destroy();

 private:
  WebWindow(ShellCore& core, WindowConfig config);

  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);

  ShellCore& core_;
  WindowConfig config_;
  GObjectPtr<GtkWindow> window_;
  WebKitWebView* view_ = nullptr;  // owned by the window
  std::unique_ptr<Bridge> bridge_;
  bool destroyed_ = false;
  int last_x_ = 0, last_y_ = 0, last_width_ = 0, last_height_ = 0;
};

}  // namespace pavrin_lib::shell
