// Lets WebDriver drive the main window's web view in testing builds started with --automation.
#pragma once

#include <webkit2/webkit2.h>

namespace pavrin_lib::shell {

class ShellCore;

// True when automation was switched on; always false outside testing builds.
bool enable_automation_if_requested(ShellCore& core, WebKitWebContext* context);

}  // namespace pavrin_lib::shell
