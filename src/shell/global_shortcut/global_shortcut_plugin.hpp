// Global-shortcut plugin: the page registers key combinations and hears their presses.
//
// Operations, as "global_shortcut.<operation>":
//   register     { shortcuts: [text...], handler: page callback }  -> null
//   unregister   { shortcuts: [text...] }                          -> null
//   is_registered{ shortcut: text }                                -> bool
//   unregister_all {}                                              -> null
//   hold_keyboard {}                                               -> null
//   release_keyboard {}                                            -> null
// The page's callback receives {"shortcut": canonical text, "id": number, "state":
// "Pressed"|"Released"} for each press and release. Texts, canonical form and numbers are
// described in shell/shortcut_text/syntax.hpp. hold_keyboard grabs the keyboard for the calling
// window while the page records a combination (shell/global_shortcut/keyboard_hold.hpp), so that
// one the desktop grabs reaches the page; release_keyboard lets go.
#pragma once

#include <memory>

#include "shell/core/plugin.hpp"

namespace pavrin_lib::shell {

// Starts with no shortcuts; only the page's registrations add some.
std::unique_ptr<Plugin> global_shortcut_plugin();

}  // namespace pavrin_lib::shell
