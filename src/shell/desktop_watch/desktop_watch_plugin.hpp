// Desktop-watch plugin: the page hears when the desktop's client windows change.
//
// Operations, as "desktop_watch.<operation>":
//   listen     { handler: page callback }  -> null
//   statistics {}  -> {"events_sent": n, "commands_run": n, "x_errors_dropped": n} (testing builds)
// The page's callback receives {"changes": n} once per run of changes: after 50 ms without
// another, or 100 ms after the first of a run that goes on, so the page re-lists at most about
// ten times a second however busy the desktop is. n is how many X notifications the run folded.
#pragma once

#include <memory>

#include "shell/core/plugin.hpp"
#include "shell/desktop_watch/reported_changes.hpp"

namespace pavrin_lib::shell {

// `reported`: a compositor that reports its changes itself, followed instead of the X server when
// it answers a handle at the first listener.
std::unique_ptr<Plugin> desktop_watch_plugin(ChangeSource reported = {});

}  // namespace pavrin_lib::shell
