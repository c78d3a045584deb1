// The GTK side of menus and items, shared by the menu and tray implementations.
#pragma once

#include <gtk/gtk.h>

#include <expected>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::shell {

// The keysym of a shortcut text's key and GDK's modifier bits, for an accelerator label.
std::expected<std::pair<guint, GdkModifierType>, std::string> accelerator_keys(const std::string& text);

class MenuItemNative {
 public:
  MenuItemNative(ShellHandle app, std::string id, GtkWidget* widget, std::string text, bool enabled);
  ~MenuItemNative();
  MenuItemNative(const MenuItemNative&) = delete;
  MenuItemNative& operator=(const MenuItemNative&) = delete;

  const std::string id;
  GtkWidget* const widget;  // a GtkMenuItem holding one reference of ours

  const ShellHandle& app() const { return app_; }
  std::string text() const;
  bool enabled() const;
  // UI thread.
  void set_text(std::string text);
  void set_enabled(bool enabled);
  bool in_menu() const;
  void mark_in_menu();

 private:
  ShellHandle app_;
  mutable std::mutex mutex_;
  std::string text_;
  bool enabled_;
  bool in_menu_ = false;
};

class MenuNative {
 public:
  MenuNative(ShellHandle app, GtkWidget* menu);
  ~MenuNative();
  MenuNative(const MenuNative&) = delete;
  MenuNative& operator=(const MenuNative&) = delete;

  GtkWidget* const menu;  // a GtkMenu holding one reference of ours

  const ShellHandle& app() const { return app_; }
  std::vector<std::shared_ptr<MenuItemNative>> items() const;
  // UI thread.
  void append(std::shared_ptr<MenuItemNative> item);

 private:
  ShellHandle app_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<MenuItemNative>> items_;
};

}  // namespace pavrin_lib::shell
