// Keeps a web view on the page origin: no other origin, no frames from elsewhere, no new windows.
#pragma once

#include <webkit2/webkit2.h>

namespace pavrin_lib::shell {

class ShellCore;

void guard_navigation(ShellCore& core, WebKitWebView* view);

}  // namespace pavrin_lib::shell
