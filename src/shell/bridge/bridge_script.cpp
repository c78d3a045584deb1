// window.pavrin: invoke(name, args) as a Promise, and the table of page callbacks native code calls.
#include "shell/bridge/bridge_script.hpp"

namespace pavrin_lib::shell {

namespace {

// Builds the page's side of the command channel as one script, split where the token goes. In the
// page, invoke swaps functions for numbered placeholders, posts the call as JSON text and settles
// its Promise from the ok field of the reply. Native code later reaches a kept function through
// __dispatch with its number. The script does nothing if window.pavrin exists already or the
// channel is absent.
constexpr std::string_view kBefore = R"JS((function () {
  "use strict";
  if (window.pavrin) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pavrin;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const token = ")JS";

// Starts with the quote that closes the token. For args {a: 1, f: fn} the first call sends args
// {"a":1,"f":{"__pavrin_callback":1}} and callbacks [1]; args is turned into text first because
// that step fills the list. Kept functions stay in the table until __forget removes them, and
// dispatching a forgotten number does nothing.
constexpr std::string_view kAfter = R"JS(";
  const callbacks = Object.create(null);
  let nextCallback = 1;
  // Functions cannot cross to native code; they stay here and travel as a number, and the call lists
  // the numbers it made so that native code accepts no other.
  const keepFunctions = (made) => (key, value) => {
    if (typeof value !== "function") return value;
    const id = nextCallback++;
    callbacks[id] = value;
    made.push(id);
    return { __pavrin_callback: id };
  };
  const describe = (error) => String(error && error.message !== undefined ? error.message : error);

  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      let message;
      try {
        const made = [];
        const argsText = JSON.stringify(args === undefined ? {} : args, keepFunctions(made));
        message = '{"token":' + JSON.stringify(token) + ',"name":' + JSON.stringify(String(name)) +
          ',"callbacks":' + JSON.stringify(made) + ',"args":' + (argsText === undefined ? "null" : argsText) + "}";
      } catch (error) {
        reject(describe(error));
        return;
      }
      post(message).then((answer) => {
        let reply;
        try {
          reply = JSON.parse(answer);
        } catch (error) {
          reject("本程序的回答无法读取。");
          return;
        }
        if (reply.ok) resolve(reply.value);
        else reject(reply.error);
      }, (error) => reject(describe(error)));
    });
  }

  function dispatch(id, payload) {
    const callback = callbacks[id];
    if (typeof callback === "function") callback(payload);
  }

  function forget(id) {
    delete callbacks[id];
  }

  Object.defineProperty(window, "pavrin", {
    value: Object.freeze({ invoke, __callbacks: callbacks, __dispatch: dispatch, __forget: forget }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";

}  // namespace

// The token goes in unescaped, so it must contain no quote, backslash or line break.
std::string bridge_script(std::string_view token) {
  std::string script;
  script.reserve(kBefore.size() + token.size() + kAfter.size());
  script.append(kBefore).append(token).append(kAfter);
  return script;
}

}  // namespace pavrin_lib::shell
