// Receives calls through WebKit's script messages with reply, checks the sender, dispatches, answers.
#include "shell/bridge/bridge.hpp"
#include "shell/core/text_cat.hpp"

#include <new>
#include <random>

#include "shell/core/shell_core.hpp"
#include "shell/bridge/bridge_script.hpp"
#include "shell/core/fatal.hpp"
#include "shell/core/gobject_ptr.hpp"
#include "shell/bridge/invoke.hpp"
#include "shell/web/page_origin.hpp"
#include "shell/web/web_window.hpp"
#include "shell/bridge/call_message.hpp"

namespace pavrin_lib::shell {

namespace {


// Answers the calls a window's page makes and carries native results back to it. Construction
// injects the page script with a random token; from then on each script message goes through
// on_message to answer, which checks the page's address and the token, runs the command and
// returns one JSON text. Callbacks take a separate way out: the sink turns an id and payload into
// a line of JavaScript and posts it for the window. The view must be attached before calls can
// succeed.
std::string random_token() {
  std::random_device source;
  std::string token;
  // Sixteen hex digits of four bits each make 64 bits. Hex digits need no escaping where
  // bridge_script puts the token into a JavaScript string.
  for (int i = 0; i < 16; ++i) token += "0123456789abcdef"[source() % 16];
  return token;
}

// Invalid UTF-8 is replaced instead of making dump() throw, which inside on_message would end in
// fatal().
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string failure(std::string_view text) { return dump(Json{{"ok", false}, {"error", text}}); }

}  // namespace

// The core must already be held by a shared_ptr: otherwise weak_from_this() is empty and the sink
// drops each callback.
Bridge::Bridge(ShellCore& core, std::string window_label, WebKitUserContentManager* manager)
    : core_(core),
      window_label_(std::move(window_label)),
      token_(random_token()),
      manager_(manager),
      sink_(page_callback_sink(core.weak_from_this(), window_label_)) {
  // Connected before the channel is registered so that no early message is missed. The part after
  // :: must equal kBridgeChannel.
  g_signal_connect(manager_, "script-message-with-reply-received::pavrin", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_, kBridgeChannel, nullptr);
  std::string source = bridge_script(token_);
  // Running at document start puts window.pavrin in place before the page's own scripts. The null
  // lists allow any address, so answer() has to check the origin itself.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager_, script);
  // The manager keeps its own reference, so the one made here is released.
  webkit_user_script_unref(script);
}

// The handler holds a raw pointer to this object, so the manager must still be alive here and may
// send nothing afterwards.
Bridge::~Bridge() { g_signal_handlers_disconnect_by_data(manager_, this); }

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  std::string text;
  // WebKit calls this from C code, through which no exception may pass. bad_alloc is caught first
  // because it derives from std::exception.
  try {
    text = static_cast<Bridge*>(self)->answer(value);
  } catch (const std::bad_alloc&) {
    // A call too big for the memory left is the caller's problem, not a broken program.
    text = failure("内存不足，无法处理这次调用。");
  } catch (const std::exception& e) {
    fatal(cat("unexpected error while answering a page call: ", e.what()));
  }
  auto answer = adopt(jsc_value_new_string(jsc_value_get_context(value), text.c_str()));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

std::string Bridge::answer(JSCValue* value) {
  // The message carries no frame, so the sender is the page the view shows now plus the secret
  // that only our top-frame script holds.
  const char* current = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  // No view attached, or a view without an address, is refused like a foreign page.
  if (!current || !is_page_origin(core_.config(), current)) return failure(kForeignSenderText);
  if (!jsc_value_is_string(value)) return failure(kForeignSenderText);
  GCharPtr raw(jsc_value_to_string(value));
  auto call = parse_call_message(raw.get(), token_);
  if (!call) return failure(call.error());
  CommandResult result = invoke_command(core_, window_label_, call->name, Args(std::move(call->args), sink_, std::move(call->callbacks)));
  if (!result) return failure(result.error());
  return dump(Json{{"ok", true}, {"value", *result}});
}

std::shared_ptr<const Callback::Sink> page_callback_sink(std::weak_ptr<ShellCore> core, std::string window_label) {
  return std::make_shared<const Callback::Sink>(
      [core = std::move(core), label = std::move(window_label)](std::uint64_t id, const Json& payload) {
        // The core is held weakly here and again in the posted task, so a waiting callback never
        // keeps it alive. The window is looked up only when the task runs, since it may have
        // closed meanwhile.
        auto alive = core.lock();
        if (!alive) return;
        std::string script = cat("window.pavrin && window.pavrin.__dispatch(", id, ", ", dump(payload), ");");
        alive->post([core, label, script = std::move(script)] {
          auto app = core.lock();
          WebWindow* window = app ? app->window(label) : nullptr;
          if (!window) return;
          // A page of another origin never gets what was meant for ours.
          const char* current = webkit_web_view_get_uri(window->view());
          if (!current || !is_page_origin(app->config(), current)) return;
          // No completion handler is given, so an error thrown by the page's callback is not
          // reported back.
          webkit_web_view_evaluate_javascript(window->view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                              nullptr);
        });
      });
}

}  // namespace pavrin_lib::shell
