// kglobalaccel's D-Bus interface: one action per shortcut, granted keys read back, presses heard on a thread.
#include "shell/global_shortcut/kglobalaccel_grabber.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "shell/core/gobject_ptr.hpp"
#include "shell/global_shortcut/qt_key_code.hpp"

namespace pavrin_lib::shell {

namespace {

// Grabs shortcuts by registering each as an action of the application's own component with KDE's
// shortcut service, and turns that service's D-Bus signals into listener calls. A grab registers
// the action, asks for the key, and compares the key granted with the one requested, since a
// successful reply may still grant nothing. Requests are synchronous calls on the caller's thread,
// while signals are dispatched on a thread running a private main loop. The two sides share only
// the maps of grabbed and held actions, under one mutex that is released before each D-Bus call
// and each listener call. Leftovers of an earlier run are removed before the first grab.
constexpr const char* kService = "org.kde.kglobalaccel";
constexpr const char* kPath = "/kglobalaccel";
constexpr const char* kInterface = "org.kde.KGlobalAccel";
constexpr const char* kComponentInterface = "org.kde.kglobalaccel.Component";
// setShortcutKeys' flags: the action is there now, and our keys count rather than ones KDE kept
// for the action from an earlier run.
constexpr guint32 kSetPresent = 2;
// Sent or-ed with kSetPresent as a single "u" argument: 2 | 4 = 6.
constexpr guint32 kNoAutoloading = 4;
// A QKeySequence travels as four key codes, the unused ones 0.
constexpr int kKeysInSequence = 4;
// Registrations are made on the UI thread while the page waits: a kglobalaccel that does not answer
// costs a sentence, not a frozen window.
constexpr int kCallPatienceMs = 1000;

// Drops one full reference. It suits replies and child values, which come owned; freshly built
// parameters are floating and are consumed by the call they are passed to, so they must not be
// wrapped in this.
struct VariantUnref {
  void operator()(GVariant* value) const noexcept { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ContextUnref {
  void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
};
struct LoopUnref {
  void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
};

// A plain (unshared) session-bus connection: unlike g_bus_get's, it does not end the process when
// the bus goes away.
std::expected<GObjectPtr<GDBusConnection>, std::string> open_session_connection() {
  // Serves both calls below: it is still null when the second one starts, because the first sets
  // it only on failure, and that path returns.
  GError* raw = nullptr;
  GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!address) {
    GErrorPtr error(raw);
    return std::unexpected("无法连接会话总线：" + error_text(error.get()));
  }
  // The message-bus flag makes GDBus register with the bus and obtain a unique name, which a
  // connection opened by address does not do without it.
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &raw);
  GErrorPtr error(raw);
  if (!connection) return std::unexpected("无法连接会话总线：" + error_text(error.get()));
  return adopt(connection);
}

// One blocking request to the service, which may take up to kCallPatienceMs. GDBus turns a reply
// of another type than `reply` into an error, so callers can unpack a successful answer without
// checking its shape; with a null `reply` any type passes.
std::expected<VariantPtr, std::string> call(GDBusConnection* connection, const char* path, const char* interface,
                                            const char* method, GVariant* parameters, const GVariantType* reply) {
  GError* raw = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(connection, kService, path, interface, method, parameters, reply,
                                                 G_DBUS_CALL_FLAGS_NONE, kCallPatienceMs, nullptr, &raw);
  GErrorPtr error(raw);
  if (!answer) return std::unexpected(error_text(error.get()));
  return VariantPtr(answer);
}

// kglobalaccel's name for an action: component, action, and the two names people see.
GVariant* action_id(const std::string& component, const std::string& friendly_name, const std::string& action) {
  // The action's text fills both its unique name and its visible name, so the settings show the
  // combination itself. The result is floating, and the "@as" in the caller's g_variant_new takes
  // it over.
  const char* parts[] = {component.c_str(), action.c_str(), friendly_name.c_str(), action.c_str()};
  return g_variant_new_strv(parts, 4);
}

}  // namespace

// Grabs and releases come from the caller's thread, signals on thread_. The listener is called
// from thread_ without the mutex, so it may take locks of its own.
class KGlobalAccelGrabber::Impl {
 public:
  // An empty friendly name falls back to the component. This reads component_, not the parameter
  // that was just moved from, and relies on component_ being declared before friendly_name_.
  Impl(GObjectPtr<GDBusConnection> connection, std::string component, std::string friendly_name, Listener listener)
      : connection_(std::move(connection)),
        component_(std::move(component)),
        friendly_name_(friendly_name.empty() ? component_ : std::move(friendly_name)),
        listener_(std::move(listener)) {}

  // The order matters: actions are unregistered while the connection is still open, and the thread
  // is joined before the members that its callbacks use are destroyed.
  ~Impl() {
    // A copy, because ungrab() erases from grabs_ and takes the mutex itself.
    std::vector<Shortcut> all;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [action, shortcut] : grabs_) all.push_back(shortcut);
    }
    ungrab(all);
    if (subscription_) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
    if (thread_.joinable()) {
      // Quit from inside the loop: a quit sent before the thread entered it would be lost.
      g_main_context_invoke(context_.get(), &Impl::on_quit, this);
      thread_.join();
    }
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }

  void open() {
    // Must come before the first grab, as it removes every action of the component and could not
    // tell this run's from old ones.
    remove_leftovers();
    // The presses are dispatched in the context that is the thread default at subscribing: ours.
    g_main_context_push_thread_default(context_.get());
    // Object path and signal name are left open, so every signal of the component interface
    // arrives, whichever component sent it; on_signal() and heard() do the filtering. The user
    // data is a plain pointer to this object.
    subscription_ = g_dbus_connection_signal_subscribe(connection_.get(), kService, kComponentInterface, nullptr,
                                                       nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::on_signal,
                                                       this, nullptr);
    g_main_context_pop_thread_default(context_.get());
    thread_ = std::thread([this] {
      // Made the default in this thread as well, so that GLib calls made by callbacks here use
      // this context and not the main one.
      g_main_context_push_thread_default(context_.get());
      g_main_loop_run(loop_.get());
      g_main_context_pop_thread_default(context_.get());
    });
  }

  // Stops at the first refusal and undoes what this call had done. With three shortcuts of which
  // the second is refused, the first is ungrabbed and the third is never tried.
  std::expected<void, std::string> grab(const std::vector<Shortcut>& shortcuts) {
    std::vector<Shortcut> done;
    for (const Shortcut& shortcut : shortcuts) {
      auto granted = grab_one(shortcut);
      if (!granted) {
        ungrab(done);
        return granted;
      }
      done.push_back(shortcut);
    }
    return {};
  }

  // Shortcuts that are not grabbed are skipped without a D-Bus call, so repeated or unknown ones
  // do no harm. Erasing under the lock comes first: from then on heard() ignores the action, even
  // if the service still sends signals for it.
  void ungrab(const std::vector<Shortcut>& shortcuts) {
    for (const Shortcut& shortcut : shortcuts) {
      const std::string action = shortcut.text();
      {
        std::lock_guard lock(mutex_);
        if (grabs_.erase(action) == 0) continue;
        held_.erase(action);
      }
      unregister(action);
    }
  }

 private:
  // The canonical text serves as the action's name, which is how heard() finds the shortcut again.
  // grabs_ gets the action only at the end, so ungrab() does not know a half-made one; each
  // failure after doRegister has to unregister it here.
  std::expected<void, std::string> grab_one(const Shortcut& shortcut) {
    const std::string text = shortcut.text();
    const auto key = qt_key_code(shortcut);
    if (!key) return std::unexpected("无法注册快捷键“" + text + "”：这个键盘上没有 " + std::string(shortcut.code) + " 键。");
    const auto refused = [&](const std::string& why) {
      return std::unexpected("无法注册快捷键“" + text + "”：KDE 全局快捷键服务出错（" + why + "）。");
    };
    if (auto registered = call(connection_.get(), kPath, kInterface, "doRegister",
                               g_variant_new("(@as)", action_id(component_, friendly_name_, text)), nullptr);
        !registered) {
      return refused(registered.error());
    }
    // Builds a list holding one sequence of four codes: for a key code K that is [([K, 0, 0, 0])].
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("a(ai)"));
    g_variant_builder_open(&keys, G_VARIANT_TYPE("(ai)"));
    g_variant_builder_open(&keys, G_VARIANT_TYPE("ai"));
    for (int i = 0; i < kKeysInSequence; ++i) g_variant_builder_add(&keys, "i", i == 0 ? *key : 0);
    g_variant_builder_close(&keys);
    g_variant_builder_close(&keys);
    // g_variant_new consumes the builder through "a(ai)", so it needs no clearing, whether or not
    // the call succeeds.
    auto set = call(connection_.get(), kPath, kInterface, "setShortcutKeys",
                    g_variant_new("(@asa(ai)u)", action_id(component_, friendly_name_, text), &keys,
                                  kSetPresent | kNoAutoloading),
                    G_VARIANT_TYPE("(a(ai))"));
    if (!set) {
      unregister(text);
      return refused(set.error());
    }
    if (granted_key(set->get()) != *key) {
      // Another component has the combination: kglobalaccel granted ours nothing. Our empty action goes.
      unregister(text);
      return std::unexpected("无法注册快捷键“" + text + "”：这个组合键已被其他程序占用。");
    }
    // Signals for this action that thread_ handled before this point found no entry and were
    // dropped.
    std::lock_guard lock(mutex_);
    grabs_.insert_or_assign(text, shortcut);
    return {};
  }

  // The first key of the first sequence kglobalaccel answered; 0 for none.
  static int granted_key(GVariant* answer) {
    // For an answer of ([([K, 0, 0, 0])],) the steps below unwrap the list, its first sequence,
    // that sequence's codes and then K. An empty list at either level gives 0, the value that also
    // fills unused slots.
    VariantPtr sequences(g_variant_get_child_value(answer, 0));
    if (g_variant_n_children(sequences.get()) == 0) return 0;
    VariantPtr first(g_variant_get_child_value(sequences.get(), 0));
    VariantPtr codes(g_variant_get_child_value(first.get(), 0));
    if (g_variant_n_children(codes.get()) == 0) return 0;
    VariantPtr code(g_variant_get_child_value(codes.get(), 0));
    return g_variant_get_int32(code.get());
  }

  void unregister(const std::string& action) {
    (void)call(connection_.get(), kPath, kInterface, "unregister",
               g_variant_new("(ss)", component_.c_str(), action.c_str()), G_VARIANT_TYPE("(b)"));
  }

  // A run that was killed could not unregister: whatever our component still has is its.
  void remove_leftovers() {
    // The component's object path is asked for rather than built from its name, since
    // shortcutNames has to be called on that object.
    auto path = call(connection_.get(), kPath, kInterface, "getComponent", g_variant_new("(s)", component_.c_str()),
                     G_VARIANT_TYPE("(o)"));
    if (!path) return;  // kglobalaccel never heard of the component
    // Borrowed from the reply, as "&o" copies nothing, so `path` has to stay alive until the next
    // call has been made.
    const gchar* component_path = nullptr;
    g_variant_get(path->get(), "(&o)", &component_path);
    auto names = call(connection_.get(), component_path, kComponentInterface, "shortcutNames", nullptr,
                      G_VARIANT_TYPE("(as)"));
    if (!names) return;
    GVariantIter* iter = nullptr;
    // The iterator walks the reply already received, so unregistering actions along the way does
    // not disturb it. The names are borrowed from that reply too.
    g_variant_get(names->get(), "(as)", &iter);
    const gchar* name = nullptr;
    while (g_variant_iter_next(iter, "&s", &name)) unregister(name);
    g_variant_iter_free(iter);
  }

  // Runs as a one-off source in the private context; G_SOURCE_REMOVE keeps it from being called
  // again.
  static gboolean on_quit(gpointer data) {
    g_main_loop_quit(static_cast<Impl*>(data)->loop_.get());
    return G_SOURCE_REMOVE;
  }

  // Called on thread_ for every signal of the component interface; names other than the two listed
  // fall through without effect.
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                        GVariant* parameters, gpointer data) {
    struct Heard {
      const char* signal;
      bool pressed;
    };
    static constexpr Heard kSignals[] = {{"globalShortcutPressed", true}, {"globalShortcutReleased", false}};
    for (const Heard& heard : kSignals) {
      // The type is checked before unpacking because g_variant_get requires a value that matches
      // its format string.
      if (g_strcmp0(signal, heard.signal) != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssx)"))) continue;
      const gchar* component = nullptr;
      const gchar* action = nullptr;
      gint64 timestamp = 0;
      g_variant_get(parameters, "(&s&sx)", &component, &action, &timestamp);
      try {
        static_cast<Impl*>(data)->heard(component, action, heard.pressed);
      } catch (...) {
        // Neither a listener failure nor anything else may reach GDBus's dispatch.
      }
    }
  }

  // Reports only changes of state. Press, press, release gives the listener one press and one
  // release: the second press finds the action already in held_. A release whose press was not
  // recorded is dropped, because there is nothing to erase.
  void heard(std::string_view component, const std::string& action, bool pressed) {
    if (component != component_) return;
    Shortcut shortcut;
    {
      std::lock_guard lock(mutex_);
      const auto found = grabs_.find(action);
      if (found == grabs_.end()) return;
      // A held key repeats its press; its release ends the hold.
      if (pressed ? !held_.insert(action).second : held_.erase(action) == 0) return;
      shortcut = found->second;
    }
    listener_(shortcut, pressed);
  }

  GObjectPtr<GDBusConnection> connection_;
  const std::string component_;
  const std::string friendly_name_;
  Listener listener_;
  // Declared before loop_, whose initializer uses it.
  std::unique_ptr<GMainContext, ContextUnref> context_{g_main_context_new()};
  std::unique_ptr<GMainLoop, LoopUnref> loop_{g_main_loop_new(context_.get(), FALSE)};
  guint subscription_ = 0;
  std::thread thread_;
  // Guards grabs_ and held_.
  std::mutex mutex_;
  std::map<std::string, Shortcut> grabs_;  // by action name, the shortcut's canonical text
  // Actions currently down. Each is also in grabs_: heard() adds one only after finding it there,
  // and ungrab() erases both under one lock. A shortcut grabbed again therefore starts as not
  // held.
  std::set<std::string> held_;
};

// Uses a short-lived connection of its own; start() opens another. Any failure, from connecting to
// either question, counts as not offered.
bool KGlobalAccelGrabber::offered() {
  auto connection = open_session_connection();
  if (!connection) return false;
  const auto ask_bus = [&](const char* method, GVariant* parameters, const GVariantType* reply) {
    // Errors are not collected: a failed call gives a null pointer, which the callers' if
    // statements treat as no answer.
    return VariantPtr(g_dbus_connection_call_sync(connection->get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, reply,
                                                  G_DBUS_CALL_FLAGS_NONE, kCallPatienceMs, nullptr, nullptr));
  };
  gboolean found = FALSE;
  if (auto owned = ask_bus("NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"))) {
    g_variant_get(owned.get(), "(b)", &found);
  }
  // Asked only when nobody owns the name now: a service that is installed but not yet running
  // still counts if the bus can start it.
  if (!found) {
    if (auto startable = ask_bus("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"))) {
      GVariantIter* iter = nullptr;
      g_variant_get(startable.get(), "(as)", &iter);
      const gchar* name = nullptr;
      while (!found && g_variant_iter_next(iter, "&s", &name)) found = g_strcmp0(name, kService) == 0;
      g_variant_iter_free(iter);
    }
  }
  g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
  return found;
}

// Fails only when the session bus cannot be reached. open() reports nothing, so trouble with the
// service itself first shows when a shortcut is grabbed.
std::expected<std::unique_ptr<KGlobalAccelGrabber>, std::string> KGlobalAccelGrabber::start(std::string component,
                                                                                            std::string friendly_name,
                                                                                            Listener listener) {
  auto connection = open_session_connection();
  if (!connection) return std::unexpected(connection.error());
  auto impl = std::make_unique<Impl>(std::move(*connection), std::move(component), std::move(friendly_name),
                                     std::move(listener));
  impl->open();
  return std::unique_ptr<KGlobalAccelGrabber>(new KGlobalAccelGrabber(std::move(impl)));
}

KGlobalAccelGrabber::KGlobalAccelGrabber(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header, where Impl is incomplete and unique_ptr could not delete
// it.
KGlobalAccelGrabber::~KGlobalAccelGrabber() = default;

std::expected<void, std::string> KGlobalAccelGrabber::grab(const std::vector<Shortcut>& shortcuts) {
  return impl_->grab(shortcuts);
}

void KGlobalAccelGrabber::ungrab(const std::vector<Shortcut>& shortcuts) { impl_->ungrab(shortcuts); }

}  // namespace pavrin_lib::shell
