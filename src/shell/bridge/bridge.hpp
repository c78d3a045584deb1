// The command channel of one window: page calls in, answers and page callbacks out.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

class ShellCore;

class Bridge {
 public:
  // Injects window.pavrin into the top frame of every page the manager's view shows.
  Bridge(ShellCore& core, std::string window_label, WebKitUserContentManager* manager);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The view whose current page is checked as the sender of every call.
  void attach(WebKitWebView* view) { view_ = view; }

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  std::string answer(JSCValue* value);

  ShellCore& core_;
  std::string window_label_;
  std::string token_;
  WebKitUserContentManager* manager_;  // owned by the view
  WebKitWebView* view_ = nullptr;      // owned by the window
  std::shared_ptr<const Callback::Sink> sink_;
};

// Calls page callbacks of the window's page; any thread, delivered on the UI loop.
std::shared_ptr<const Callback::Sink> page_callback_sink(std::weak_ptr<ShellCore> core, std::string window_label);

}  // namespace pavrin_lib::shell
