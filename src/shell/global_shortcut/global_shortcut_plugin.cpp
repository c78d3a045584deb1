// The global-shortcut plugin: the page's registrations, their callbacks and the operations.
#include "shell/global_shortcut/global_shortcut_plugin.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "shell/core/shell_core.hpp"
#include "shell/global_shortcut/key_grabs.hpp"
#include "shell/global_shortcut/keyboard_hold.hpp"
#include "shell/shortcut_text/syntax.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

// Lets the page register key combinations, and calls its handler when the grabber reports one
// pressed or released. Every operation that takes shortcut texts parses them first, and one bad
// text fails the whole request before anything changes. The registry maps a shortcut's id to its
// handler; the grabber holds the actual key grabs, and the two are updated one after the other.
// The registry's mutex is shared with the grabber's thread, so it is released before each call
// into the grabber. Holding the keyboard for the page's recorder is separate and touches neither.
std::expected<std::vector<Shortcut>, std::string> parse_all(const std::vector<std::string>& texts) {
  std::vector<Shortcut> shortcuts;
  for (const auto& text : texts) {
    auto shortcut = parse_shortcut(text);
    if (!shortcut) return std::unexpected(shortcut.error());
    shortcuts.push_back(*shortcut);
  }
  return shortcuts;
}

class GlobalShortcutPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "global_shortcut"; }

  // Without an X display (or kglobalaccel) the program still starts; registrations then report why they fail.
  std::expected<void, std::string> initialize(ShellHandle& app) override {
    // The listener captures this object by plain pointer, so the grabber must not outlive the
    // plugin.
    auto grabber =
        start_key_grabs(app.config(), [this](const Shortcut& shortcut, bool pressed) { deliver(shortcut, pressed); });
    // A failure is kept as text rather than returned; register_shortcuts() adds it to its own
    // error.
    if (grabber) grabber_ = std::move(*grabber);
    else unavailable_ = grabber.error();
    return {};
  }

  std::span<const Operation> operations() const override { return operations_; }

 private:
  // The whole shortcut is kept beside the handler because the map's key is only its id, while
  // unregister_all() needs full shortcuts to pass to the grabber.
  struct Entry {
    Shortcut shortcut;
    Callback handler;
  };

  // Checks everything before it grabs: arguments, texts, the grabber, then duplicates. A malformed
  // text is therefore reported as such even when no grabber is available.
  CommandResult register_shortcuts(const Args& args) {
    auto texts = args.strings("shortcuts");
    if (!texts) return std::unexpected(texts.error());
    auto handler = args.callback("handler");
    if (!handler) return std::unexpected(handler.error());
    auto shortcuts = parse_all(*texts);
    if (!shortcuts) return std::unexpected(shortcuts.error());
    if (!grabber_) return std::unexpected("全局快捷键不可用：" + unavailable_);
    {
      std::lock_guard lock(mutex_);
      // Compares ids and not texts, so two spellings that parse to the same id count as one
      // shortcut listed twice.
      std::set<std::uint64_t> seen;
      for (const auto& shortcut : *shortcuts) {
        if (!seen.insert(shortcut.id()).second) {
          return std::unexpected("快捷键“" + shortcut.text() + "”在这次注册中列出了两次。");
        }
        if (entries_.contains(shortcut.id())) {
          return std::unexpected("快捷键“" + shortcut.text() + "”已经注册。");
        }
      }
    }
    // The registry lock is not held across the grab: the grabber's thread takes it to deliver.
    if (auto grabbed = grabber_->grab(*shortcuts); !grabbed) return std::unexpected(grabbed.error());
    std::lock_guard lock(mutex_);
    // Entries are added only once the whole grab has succeeded, so a refused request leaves the
    // registry as it was. All shortcuts of one request get a copy of the same handler.
    for (const auto& shortcut : *shortcuts) entries_.insert_or_assign(shortcut.id(), Entry{shortcut, *handler});
    return Json(nullptr);
  }

  // All or nothing as to unknown shortcuts: if two are listed and the second is not registered,
  // the first stays registered too. A shortcut listed twice passes, since erasing an id that is
  // already gone does nothing.
  CommandResult unregister_shortcuts(const Args& args) {
    auto texts = args.strings("shortcuts");
    if (!texts) return std::unexpected(texts.error());
    auto shortcuts = parse_all(*texts);
    if (!shortcuts) return std::unexpected(shortcuts.error());
    {
      std::lock_guard lock(mutex_);
      for (const auto& shortcut : *shortcuts) {
        if (!entries_.contains(shortcut.id())) {
          return std::unexpected("快捷键“" + shortcut.text() + "”没有注册。");
        }
      }
    }
    // Ungrabbed before the entries go, and outside the lock, because the grabber's thread may be
    // waiting for that lock in deliver().
    if (grabber_) grabber_->ungrab(*shortcuts);
    std::lock_guard lock(mutex_);
    for (const auto& shortcut : *shortcuts) entries_.erase(shortcut.id());
    return Json(nullptr);
  }

  // Answers from this plugin's registry alone and does not ask the grabber. A text that does not
  // parse is an error, not false.
  CommandResult is_registered(const Args& args) {
    auto text = args.string("shortcut");
    if (!text) return std::unexpected(text.error());
    auto shortcut = parse_shortcut(*text);
    if (!shortcut) return std::unexpected(shortcut.error());
    std::lock_guard lock(mutex_);
    return Json(entries_.contains(shortcut->id()));
  }

  CommandResult unregister_all(const Args&) {
    // Copied out under the lock so that ungrab() can run without it.
    std::vector<Shortcut> all;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, entry] : entries_) all.push_back(entry.shortcut);
    }
    if (grabber_) grabber_->ungrab(all);
    std::lock_guard lock(mutex_);
    entries_.clear();
    return Json(nullptr);
  }

  // The calling window's keyboard, for the page's recorder: what it grabs then reaches the page.
  CommandResult hold_keyboard(CallContext& call, const Args&) {
    // The window is looked up by the label of the calling page, so a page can hold the keyboard
    // only for its own window.
    WebWindow* window = call.core.window(call.window_label);
    if (!window) return std::unexpected(std::string("找不到窗口。"));
    if (auto held = hold_.hold(window->gtk_window()); !held) return std::unexpected(held.error());
    return Json(nullptr);
  }

  // Letting go of a keyboard that is not held is no failure: the hold may have ended on its own.
  CommandResult release_keyboard(CallContext&, const Args&) {
    hold_.release();
    return Json(nullptr);
  }

  // On the grabber's thread; Callback::call posts to the page, so nothing waits here.
  void deliver(const Shortcut& shortcut, bool pressed) {
    // The handler is copied under the lock and called after it is released, so an unregistration
    // at the same moment cannot destroy it during the call.
    std::optional<Callback> handler;
    {
      std::lock_guard lock(mutex_);
      auto found = entries_.find(shortcut.id());
      // A key event can arrive when the registry has no entry for it, for instance after the grab
      // but before register_shortcuts() has recorded it; it is dropped.
      if (found == entries_.end()) return;
      handler = found->second.handler;
    }
    handler->call(Json{{"shortcut", shortcut.text()}, {"id", shortcut.id()}, {"state", pressed ? "Pressed" : "Released"}});
  }

  // The member function is a template argument, so the returned handler captures nothing but this
  // object.
  template <CommandResult (GlobalShortcutPlugin::*operation)(const Args&)>
  OperationHandler serve() {
    return [this](CallContext&, const Args& args) { return (this->*operation)(args); };
  }

  template <CommandResult (GlobalShortcutPlugin::*operation)(CallContext&, const Args&)>
  OperationHandler serve_window() {
    return [this](CallContext& call, const Args& args) { return (this->*operation)(call, args); };
  }

  const std::vector<Operation> operations_{
      {"register", true, serve<&GlobalShortcutPlugin::register_shortcuts>()},
      {"unregister", true, serve<&GlobalShortcutPlugin::unregister_shortcuts>()},
      {"is_registered", false, serve<&GlobalShortcutPlugin::is_registered>()},
      {"register_all", false, nullptr},
      {"unregister_all", false, serve<&GlobalShortcutPlugin::unregister_all>()},
      {"hold_keyboard", true, serve_window<&GlobalShortcutPlugin::hold_keyboard>()},
      {"release_keyboard", true, serve_window<&GlobalShortcutPlugin::release_keyboard>()},
  };
  // Guards entries_. It is not recursive, so no method may call another that locks it while
  // holding it.
  std::mutex mutex_;
  std::map<std::uint64_t, Entry> entries_;
  std::string unavailable_;
  KeyboardHold hold_;
  // Last, so that its thread is stopped before the registry it delivers to goes away.
  std::unique_ptr<KeyGrabs> grabber_;
};

}  // namespace

std::unique_ptr<Plugin> global_shortcut_plugin() { return std::make_unique<GlobalShortcutPlugin>(); }

}  // namespace pavrin_lib::shell
