// The one web context of the application: page scheme, website data location, automation.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

class ShellCore;

class WebContext {
 public:
  explicit WebContext(ShellCore& core);
  WebKitWebContext* get() const { return context_.get(); }
  // Views must then be created as controlled by automation (testing builds started with --automation).
  bool automation() const { return automation_; }

 private:
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  bool automation_ = false;
};

}  // namespace pavrin_lib::shell
