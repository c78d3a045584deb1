// The KWin script that carries out our window requests inside KWin: a fixed table of operations
// with checked arguments, reached only through our own D-Bus service.
#include "platform/kwin/window_script.hpp"

#include <regex>

namespace pavrin_lib::platform::kwin {

namespace {

// KWin 5 and KWin 6 name the same things differently (clientList/windowList, activeClient/
// activeWindow, clientAdded/windowAdded); the script asks which ones this KWin has.
//
// It holds one call to our service open at a time ("Poll"): the reply is the next request, and the
// next Poll carries its answer. A request past its deadline is answered "late" and not carried out,
// so that a change we gave up waiting for never happens behind the user's back. Requests are parsed
// as JSON and only name operations of the table; nothing received is ever run as code.
constexpr std::string_view kScriptText = R"js(
"use strict";
var LINK = "@LINK@";
var PATH = "/com/zelto/pavrin/WindowControl";
var IFACE = "com.zelto.pavrin.WindowControl";

var SIX = typeof workspace.windowList === "function";
function allWindows() { return SIX ? workspace.windowList() : workspace.clientList(); }
function activeWindow() { return SIX ? workspace.activeWindow : workspace.activeClient; }
function activate(w) { if (SIX) workspace.activeWindow = w; else workspace.activeClient = w; }
function uuidOf(w) {
  return String(w.internalId).replace(/[{}]/g, "").toLowerCase();
}
// KWin 5 hands byte arrays (the class and instance names) to scripts as ArrayBuffers.
function text(value) {
  if (value === undefined || value === null) return "";
  if (value instanceof ArrayBuffer) {
    var bytes = new Uint8Array(value), latin = "";
    for (var i = 0; i < bytes.length; i++) latin += String.fromCharCode(bytes[i]);
    try { return decodeURIComponent(escape(latin)); } catch (e) { return latin; }
  }
  return String(value);
}
// Virtual desktops: KWin 5 numbers them from 1 (the window's `desktop`, -1 on all), KWin 6 hands
// out desktop objects (the window's `desktops`). Both are numbered from 0 here, -1 for all of them,
// -2 for a desktop that cannot be placed.
function desktopsInfo() {
  var names = [];
  if (SIX) {
    var list = workspace.desktops, current = -1;
    for (var i = 0; i < list.length; i++) {
      names.push(text(list[i].name));
      if (workspace.currentDesktop && list[i].id === workspace.currentDesktop.id) current = i;
    }
    return { current: current, count: list.length, names: names };
  }
  var count = Number(workspace.desktops);
  for (var n = 1; n <= count; n++) names.push(text(workspace.desktopName(n)));
  return { current: Number(workspace.currentDesktop) - 1, count: count, names: names };
}
function desktopOf(w) {
  if (w.onAllDesktops) return -1;
  if (!SIX) return Number(w.desktop) > 0 ? Number(w.desktop) - 1 : -2;
  var list = workspace.desktops, on = w.desktops;
  if (!on || on.length !== 1) return on && on.length > 1 ? -1 : -2;
  for (var i = 0; i < list.length; i++) if (list[i].id === on[0].id) return i;
  return -2;
}
function bringHere(w) {
  if (SIX) w.desktops = [workspace.currentDesktop]; else w.desktop = workspace.currentDesktop;
}
function listed(w) {
  return !w.deleted && w.managed !== false && (w.normalWindow || w.dialog);
}
function record(w) {
  return {
    uuid: uuidOf(w),
    caption: text(w.caption),
    resource_class: text(w.resourceClass),
    resource_name: text(w.resourceName),
    desktop_file: text(w.desktopFileName),
    pid: Number(w.pid) > 0 ? Number(w.pid) : 0,
    minimized: !!w.minimized,
    minimizable: !!w.minimizable,
    keep_above: !!w.keepAbove,
    opacity: Number(w.opacity),
    desktop: desktopOf(w),
    type: w.normalWindow ? "normal" : (w.dialog ? "dialog" : (w.dock ? "dock" : (w.desktopWindow ? "desktop" : "other"))),
    listed: listed(w)
  };
}

function Refusal(text) { this.text = text; }
function wanted(args) {
  if (typeof args.uuid !== "string" || !/^[0-9a-f-]{36}$/.test(args.uuid)) throw new Refusal("bad uuid");
  var all = allWindows();
  for (var i = 0; i < all.length; i++) {
    if (!all[i].deleted && uuidOf(all[i]) === args.uuid) return all[i];
  }
  throw new Refusal("gone");
}
function flag(args) {
  if (typeof args.value !== "boolean") throw new Refusal("bad value");
  return args.value;
}
function fraction(args) {
  if (typeof args.value !== "number" || !(args.value >= 0 && args.value <= 1)) throw new Refusal("bad value");
  return args.value;
}

var operations = {
  list: function () {
    var all = allWindows(), out = [];
    for (var i = 0; i < all.length; i++) if (!all[i].deleted) out.push(record(all[i]));
    return out;
  },
  window: function (args) { return record(wanted(args)); },
  active: function () { var w = activeWindow(); return w ? uuidOf(w) : ""; },
  set_minimized: function (args) { var w = wanted(args); w.minimized = flag(args); return record(w); },
  set_keep_above: function (args) { var w = wanted(args); w.keepAbove = flag(args); return record(w); },
  set_opacity: function (args) { var w = wanted(args); w.opacity = fraction(args); return record(w); },
  activate: function (args) { var w = wanted(args); activate(w); return record(w); },
  desktops: function () { return desktopsInfo(); },
  bring_here: function (args) { var w = wanted(args); bringHere(w); return record(w); },
  idle: function () { return null; }
};

function answer(text) {
  var request;
  try { request = JSON.parse(text); } catch (e) { return JSON.stringify({ serial: -1, error: "unreadable" }); }
  if (request === null || typeof request !== "object" || typeof request.serial !== "number") {
    return JSON.stringify({ serial: -1, error: "unreadable" });
  }
  var reply = { serial: request.serial };
  if (typeof request.op !== "string" || !Object.prototype.hasOwnProperty.call(operations, request.op)) {
    reply.error = "unknown operation";
  } else if (typeof request.deadline === "number" && Date.now() > request.deadline) {
    reply.error = "late";
  } else {
    try {
      var args = (request.args !== null && typeof request.args === "object") ? request.args : {};
      reply.value = operations[request.op](args);
    } catch (e) {
      reply.error = (e instanceof Refusal) ? e.text : ("failed: " + String(e));
    }
  }
  return JSON.stringify(reply);
}

function poll(text) {
  callDBus(LINK, PATH, IFACE, "Poll", text, function (request) { poll(answer(String(request))); });
}

function tell(kind) { callDBus(LINK, PATH, IFACE, "Event", kind); }
function hear(object, names, kind) {
  for (var i = 0; i < names.length; i++) {
    var signal = object[names[i]];
    if (signal && typeof signal.connect === "function") {
      signal.connect(function () { tell(kind); });
      return;
    }
  }
}
function follow(w) {
  hear(w, ["captionChanged"], "caption");
  hear(w, ["minimizedChanged"], "minimized");
  hear(w, ["keepAboveChanged"], "above");
  hear(w, ["opacityChanged"], "opacity");
  hear(w, ["desktopsChanged", "desktopChanged"], "desktop");
}

var known = allWindows();
for (var i = 0; i < known.length; i++) follow(known[i]);
var added = workspace.windowAdded || workspace.clientAdded;
added.connect(function (w) { follow(w); tell("added"); });
hear(workspace, ["windowRemoved", "clientRemoved"], "removed");
hear(workspace, ["windowActivated", "clientActivated"], "activated");
hear(workspace, ["clientMinimized"], "minimized");
hear(workspace, ["clientUnminimized"], "minimized");
hear(workspace, ["currentDesktopChanged"], "desktop");

poll(JSON.stringify({ serial: 0, value: "ready" }));
)js";

}  // namespace

std::expected<std::string, std::string> window_script(std::string_view link_name) {
  // A unique bus name is the only thing put into the text, and only one that is nothing else.
  const std::regex unique_name(R"(^:[0-9]+\.[0-9]+$)");
  if (!std::regex_match(link_name.begin(), link_name.end(), unique_name)) {
    return std::unexpected(std::string(kLinkNameRefusedText));
  }
  std::string text(kScriptText);
  const std::string marker = "@LINK@";
  text.replace(text.find(marker), marker.size(), link_name);
  return text;
}

}  // namespace pavrin_lib::platform::kwin
