// The link with KWin: our script's private D-Bus service on a thread of its own, the long poll
// through which requests reach the script, and the loading and unloading of the script.
#include "platform/kwin/kwin_link.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "os/private_files.hpp"
#include "platform/kwin/window_script.hpp"

namespace pavrin_lib::platform::kwin {

namespace {

// Carries requests to a script running inside KWin and brings its answers back. The script calls
// Poll on our D-Bus object, and the call is held until ask has queued a request, which is returned
// as Poll's result; the answer comes as the argument of the script's next Poll. The link's thread
// serves these calls and passes events to listeners, while callers of ask wait on a condition
// variable. connect must come before load_script, since the script's first Poll needs the object
// and the thread. After a request goes unanswered, a later ask loads the script again unless the
// script has polled meanwhile.
constexpr const char* kKWinService = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* kOurPath = "/com/zelto/pavrin/WindowControl";
// Marks an error the script itself answered, apart from failures of the link; ask adds it and
// refusal_reason takes it off.
constexpr const char* kRefusalPrefix = "refused:";
// KWin gives up on a call after 25 s; a Poll held this long is answered with nothing to do, so that
// the script's loop never sees a timeout (a failed call is silent in the script and ends its loop).
constexpr std::chrono::seconds kPollRenewal{10};

// GDBus checks incoming calls against this description before on_method_call sees them. That
// handler unpacks one string whatever the method, so a method with other arguments needs its own
// unpacking there.
constexpr const char* kInterfaceXml = R"xml(
<node>
  <interface name="com.zelto.pavrin.WindowControl">
    <method name="Poll">
      <arg type="s" name="answer" direction="in"/>
      <arg type="s" name="request" direction="out"/>
    </method>
    <method name="Event">
      <arg type="s" name="kind" direction="in"/>
    </method>
  </interface>
</node>)xml";

// One deleter for all the GLib types used here, the overload chosen by pointer type. unique_ptr
// does not call it for null, which most of these functions would not accept.
struct Unref {
  void operator()(GDBusConnection* object) const noexcept { g_object_unref(object); }
  void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
  void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
  void operator()(GVariant* value) const noexcept { g_variant_unref(value); }
  void operator()(GError* error) const noexcept { g_error_free(error); }
  void operator()(GDBusNodeInfo* info) const noexcept { g_dbus_node_info_unref(info); }
  void operator()(gchar* text) const noexcept { g_free(text); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

std::int64_t epoch_milliseconds(std::chrono::system_clock::time_point when) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

// A call to a bus peer within kCallPatience; none when it failed.
Owned<GVariant> call(GDBusConnection* connection, const char* service, const char* path, const char* interface,
                     const char* method, GVariant* parameters, const char* reply_type) {
  // The error is taken only to be freed: callers learn that the call failed, not why. A floating
  // `parameters` is consumed by the call, so callers pass g_variant_new results without releasing
  // them.
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(connection, service, path, interface, method, parameters,
                                                reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                static_cast<int>(kCallPatience.count()), nullptr, &raw_error);
  Owned<GError> error(raw_error);
  return Owned<GVariant>(reply);
}

std::optional<std::string> string_reply(GVariant* reply) {
  if (!reply) return std::nullopt;
  const gchar* text = nullptr;
  // "&s" borrows the text from the reply, so it is copied before the caller's reply is freed.
  g_variant_get(reply, "(&s)", &text);
  return std::string(text ? text : "");
}

}  // namespace

class KWinLink::Impl {
 public:
  ~Impl() { stop(); }

  std::expected<void, std::string> connect() {
    GError* raw_error = nullptr;
    Owned<gchar> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    Owned<GError> address_error(raw_error);
    if (!address) return std::unexpected(std::string(kKWinUnreachableText));

    context_.reset(g_main_context_new());
    // Our handlers run where the context was the thread's default when they were registered: on
    // the link's thread, which iterates it.
    g_main_context_push_thread_default(context_.get());
    raw_error = nullptr;
    // A connection of our own, not the process's shared one, so stop can close it without cutting
    // off other users. The message-bus flag makes it register with the bus and get the unique name
    // load_script needs.
    connection_.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw_error));
    Owned<GError> connection_error(raw_error);
    if (connection_) {
      // Otherwise GDBus would end the whole process when the session bus goes away.
      g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
      Owned<GDBusNodeInfo> node(g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr));
      static const GDBusInterfaceVTable vtable{&Impl::on_method_call, nullptr, nullptr, {}};
      // The object keeps a bare pointer to this Impl, so stop has to unregister it before the Impl
      // goes. Calls that arrive before the thread below runs the context wait in it.
      registration_ = g_dbus_connection_register_object(connection_.get(), kOurPath, node->interfaces[0], &vtable,
                                                        this, nullptr, nullptr);
    }
    g_main_context_pop_thread_default(context_.get());
    if (!connection_ || registration_ == 0) return std::unexpected(std::string(kKWinUnreachableText));

    auto owner = string_reply(call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", kKWinService), "(s)")
                                  .get());
    auto bus_id = string_reply(call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "GetId", nullptr, "(s)")
                                   .get());
    if (!owner || !bus_id) return std::unexpected(std::string(kKWinUnreachableText));
    // Written before the link's thread starts and not changed afterwards, so on_method_call reads
    // it without a lock.
    kwin_owner_ = *owner;
    // A restarted KWin gets a new unique name, which changes the token. The bus id is included
    // because another bus can give out the same name, such as ":1.23".
    token_ = "kwin " + *bus_id + " " + *owner;

    loop_.reset(g_main_loop_new(context_.get(), FALSE));
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_.get());
      // Half the renewal time, so every 5 s. A Poll that is 9 s old at one tick is renewed at the
      // next, at about 14 s, still well under KWin's 25 s.
      GSource* renewal = g_timeout_source_new_seconds(static_cast<guint>(kPollRenewal.count()) / 2);
      g_source_set_callback(renewal, &Impl::on_renewal, this, nullptr);
      g_source_attach(renewal, context_.get());
      g_main_loop_run(loop_.get());
      g_source_destroy(renewal);
      g_source_unref(renewal);
      g_main_context_pop_thread_default(context_.get());
    });
    return {};
  }

  // Writes the script file, has KWin load and start it, then waits for its first Poll. Also used
  // by ask to bring back a lost script; it must be called without mutex_, which on_poll needs to
  // report that Poll.
  std::expected<void, std::string> load_script() {
    const char* unique = g_dbus_connection_get_unique_name(connection_.get());
    auto text = window_script(unique ? unique : "");
    if (!text) return std::unexpected(text.error());

    const std::string base = os::runtime_base_directory();
    const std::string folder = "com.zelto.pavrin";
    auto directory = os::open_private_directory(base, folder);
    if (!directory) return std::unexpected(directory.error());
    // The pid keeps two running copies of the program from overwriting each other's file; loading
    // again in the same run replaces the same file.
    const std::string name = "kwin-window-control-" + std::to_string(getpid()) + ".js";
    if (auto written = os::replace_file(directory->get(), base + "/" + folder, name, *text); !written) {
      return std::unexpected(written.error());
    }
    script_path_ = base + "/" + folder + "/" + name;

    unload_script();  // a copy left by a run that was killed
    auto loaded = call(connection_.get(), kKWinService, kScriptingPath, kScriptingInterface, "loadScript",
                       g_variant_new("(ss)", script_path_.c_str(), std::string(kScriptName).c_str()), "(i)");
    if (!loaded) return std::unexpected(std::string(kKWinNoAnswerText));
    gint32 id = -1;
    g_variant_get(loaded.get(), "(i)", &id);
    if (id < 0) return std::unexpected(std::string(kKWinScriptFailedText));
    // start() runs the scripts loaded and not yet running, on KWin 5 and 6 alike (the path of one
    // script's own object differs between them).
    call(connection_.get(), kKWinService, kScriptingPath, kScriptingInterface, "start", nullptr, nullptr);

    std::unique_lock lock(mutex_);
    // KWin accepting the script does not show that it runs. ready_ is set by its first Poll, which
    // also proves that it can reach our object.
    if (!changed_.wait_for(lock, kRequestPatience, [this] { return ready_; })) {
      lock.unlock();
      unload_script();
      return std::unexpected(std::string(kKWinScriptFailedText));
    }
    return {};
  }

  // The outcome is ignored: there may be nothing to unload, and the callers go on either way.
  void unload_script() {
    if (!connection_) return;
    call(connection_.get(), kKWinService, kScriptingPath, kScriptingInterface, "unloadScript",
         g_variant_new("(s)", std::string(kScriptName).c_str()), nullptr);
  }

  // Queues the request, wakes the link's thread and waits for on_poll to store the matching
  // answer. It must not be called on the link's thread, and so not from a listener: that thread
  // would be waiting for an answer only it can receive.
  Answer ask(std::string_view operation, nlohmann::json args) {
    // There is one waiting_ and one answer_, so a second caller waits here until the first is
    // done. mutex_ cannot serve for this, as it is released during the wait.
    std::lock_guard one_at_a_time(ask_mutex_);
    std::unique_lock lock(mutex_);
    if (!ready_ && stale_) {
      // A KWin that did not take the script back a moment ago is not asked again at once: a command
      // makes several requests, and each would keep the user waiting as long again.
      if (std::chrono::steady_clock::now() < unreachable_until_) return std::unexpected(std::string(kKWinNoAnswerText));
      // The script's loop ended (KWin dropped it, or a call of its failed): load it again.
      lock.unlock();
      if (auto reloaded = load_script(); !reloaded) {
        lock.lock();
        // Counted from the failure, not from the start of the attempt, which may itself have used
        // up the whole patience.
        unreachable_until_ = std::chrono::steady_clock::now() + kRequestPatience;
        return std::unexpected(reloaded.error());
      }
      lock.lock();
    }
    // Starts at 1; 0 is left for idle replies and for "nobody waits".
    const std::int64_t serial = ++serial_;
    // Wall-clock time, since it is sent as milliseconds since the epoch. It is taken before the
    // wait below sets its own limit, so the script's deadline passes first and a request reported
    // as failed is not carried out afterwards, unless the clock is set meanwhile.
    const auto deadline = std::chrono::system_clock::now() + kRequestPatience;
    nlohmann::json request{{"serial", serial}, {"op", std::string(operation)}, {"args", std::move(args)},
                           {"deadline", epoch_milliseconds(deadline)}};
    // The serial makes each text unique, so the erase after a timeout removes this request alone.
    const std::string text = request.dump();
    outgoing_.push_back(text);
    waiting_ = serial;
    answer_.reset();
    // on_hand_over takes mutex_, and g_main_context_invoke may run it directly in this thread if
    // it can acquire the context.
    lock.unlock();
    g_main_context_invoke(context_.get(), &Impl::on_hand_over, this);
    lock.lock();

    const bool answered = changed_.wait_until(lock, std::chrono::steady_clock::now() + kRequestPatience,
                                              [this] { return answer_.has_value() || stopping_; });
    // From here on a late answer to this serial matches nothing and on_poll drops it.
    waiting_ = 0;
    if (!answered || !answer_) {
      // Not sent yet: it never will be. Sent: its deadline keeps the script from acting on it late.
      std::erase(outgoing_, text);
      // The next ask loads the script again. If the script was only slow and polls before that,
      // on_poll clears the mark and no reload happens.
      stale_ = true;
      ready_ = false;
      return std::unexpected(std::string(kKWinNoAnswerText));
    }
    nlohmann::json reply = std::move(*answer_);
    answer_.reset();
    if (reply.contains("error")) {
      const auto& error = reply["error"];
      return std::unexpected(kRefusalPrefix + (error.is_string() ? error.get<std::string>() : std::string("?")));
    }
    // Success without a result is a null value, not an error.
    return reply.contains("value") ? reply["value"] : nlohmann::json();
  }

  std::uint64_t add_listener(EventListener listener) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.emplace(++listener_key_, std::move(listener));
    return listener_key_;
  }
  void remove_listener(std::uint64_t key) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.erase(key);
  }

  // The order matters. The script is unloaded while the thread still serves it, then a waiting ask
  // is woken, and the thread is joined before the object is unregistered and the connection
  // closed, because its handlers use both. Also works after a connect that failed halfway, and a
  // second call does nothing.
  void stop() {
    if (!context_) return;
    if (connection_) unload_script();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
      g_main_context_invoke(context_.get(), &Impl::on_quit, this);
      thread_.join();
    }
    if (connection_) {
      if (registration_) g_dbus_connection_unregister_object(connection_.get(), registration_);
      g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    }
    if (!script_path_.empty()) ::unlink(script_path_.c_str());
    connection_.reset();
    loop_.reset();
    context_.reset();
  }

  const std::string& token() const { return token_; }

 private:
  // Link thread, with mutex_ held: the oldest request to the script in the Poll it holds.
  void hand_over_locked() {
    // Without a held Poll the request stays queued, and on_poll hands it over when the script next
    // calls.
    if (!held_ || outgoing_.empty()) return;
    std::string text = std::move(outgoing_.front());
    outgoing_.pop_front();
    // Answering consumes the invocation, so held_ is cleared in the same step and cannot be
    // answered twice.
    g_dbus_method_invocation_return_value(std::exchange(held_, nullptr), g_variant_new("(s)", text.c_str()));
  }

  static gboolean on_hand_over(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::lock_guard lock(self->mutex_);
    self->hand_over_locked();
    return G_SOURCE_REMOVE;
  }

  static gboolean on_renewal(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::lock_guard lock(self->mutex_);
    if (self->held_ && std::chrono::steady_clock::now() - self->held_since_ >= kPollRenewal) {
      // An idle reply carries no work; the script is expected to poll again, and a request queued
      // in between goes out with that Poll.
      g_dbus_method_invocation_return_value(std::exchange(self->held_, nullptr),
                                            g_variant_new("(s)", R"({"serial":0,"op":"idle"})"));
    }
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_quit(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    {
      std::lock_guard lock(self->mutex_);
      // Answers the Poll still held, so that KWin's call does not stay open until it times out.
      if (self->held_) {
        g_dbus_method_invocation_return_value(std::exchange(self->held_, nullptr),
                                              g_variant_new("(s)", R"({"serial":0,"op":"idle"})"));
      }
    }
    g_main_loop_quit(self->loop_.get());
    return G_SOURCE_REMOVE;
  }

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Only the KWin that runs our script may hand us answers or take our requests.
    if (!sender || self->kwin_owner_ != sender) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                 "Only KWin may call this service.");
      return;
    }
    const gchar* text = nullptr;
    // The text belongs to `parameters`, so the handlers below copy or parse it before they return.
    g_variant_get(parameters, "(&s)", &text);
    const std::string_view name(method);
    if (name == "Poll") {
      self->on_poll(text ? text : "", invocation);
    } else {
      // Answered before the listeners run, so a slow one does not keep KWin's call open.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      self->on_event(text ? text : "");
    }
  }

  void on_poll(std::string_view text, GDBusMethodInvocation* invocation) {
    // Parsing without exceptions: text that is not JSON gives a value that is not an object, which
    // counts below as a Poll without an answer.
    auto reply = nlohmann::json::parse(text, nullptr, false);
    std::lock_guard lock(mutex_);
    // Only one Poll is held at a time. An older one, such as that of a script since loaded again,
    // is released with an idle reply.
    if (held_) {
      g_dbus_method_invocation_return_value(std::exchange(held_, nullptr),
                                            g_variant_new("(s)", R"({"serial":0,"op":"idle"})"));
    }
    held_ = invocation;
    held_since_ = std::chrono::steady_clock::now();
    // Any Poll proves the loop alive, whether or not it brings an answer, and lets load_script
    // finish.
    ready_ = true;
    stale_ = false;
    // While serial 8 is awaited, a late answer to 7 is dropped, so a caller never gets the result
    // of an earlier request.
    if (reply.is_object() && reply.contains("serial") && reply["serial"].is_number_integer() && waiting_ != 0 &&
        reply["serial"].get<std::int64_t>() == waiting_) {
      answer_ = std::move(reply);
    }
    if (!stopping_) hand_over_locked();
    // Wakes both kinds of waiter: load_script looks at ready_, ask at answer_.
    changed_.notify_all();
  }

  void on_event(std::string_view kind) {
    // The listeners are called on copies with the mutex free, so one may subscribe or unsubscribe
    // from inside its call. A listener removed during the delivery can still get this event.
    std::vector<EventListener> listeners;
    {
      std::lock_guard lock(listeners_mutex_);
      for (const auto& [key, listener] : listeners_) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) {
      try {
        listener(kind);
      } catch (...) {
        // A listener's failure must not end the link's thread; the next event tells again.
      }
    }
  }

  Owned<GMainContext> context_;
  Owned<GDBusConnection> connection_;
  Owned<GMainLoop> loop_;
  guint registration_ = 0;
  std::thread thread_;
  std::string kwin_owner_;
  std::string token_;
  std::string script_path_;

  // Taken before mutex_ and held for the whole of a request, a reload included.
  std::mutex ask_mutex_;
  // Guards the fields from held_ to stopping_, which callers and the link's thread share. It is
  // released around bus calls and waits.
  std::mutex mutex_;
  std::condition_variable changed_;
  // The Poll not yet answered, null when there is none. Whoever answers it sets it to null under
  // mutex_.
  GDBusMethodInvocation* held_ = nullptr;
  std::chrono::steady_clock::time_point held_since_;
  std::deque<std::string> outgoing_;
  std::int64_t serial_ = 0;
  std::int64_t waiting_ = 0;
  std::optional<nlohmann::json> answer_;
  bool ready_ = false;
  // Set when a request went unanswered, cleared by the next Poll. It tells a lost script from one
  // that has not polled for the first time yet.
  bool stale_ = false;
  std::chrono::steady_clock::time_point unreachable_until_{};
  bool stopping_ = false;

  std::mutex listeners_mutex_;
  std::map<std::uint64_t, EventListener> listeners_;
  // Keys are not reused, so a late removal cannot hit a newer listener.
  std::uint64_t listener_key_ = 0;

  friend class KWinLink;
};

// On failure the Impl is destroyed on return, and its stop undoes whatever had been set up by
// then.
std::expected<std::unique_ptr<KWinLink>, std::string> KWinLink::start() {
  auto impl = std::make_shared<Impl>();
  if (auto connected = impl->connect(); !connected) return std::unexpected(connected.error());
  if (auto loaded = impl->load_script(); !loaded) return std::unexpected(loaded.error());
  return std::unique_ptr<KWinLink>(new KWinLink(std::move(impl)));
}

KWinLink::KWinLink(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
KWinLink::~KWinLink() = default;

KWinLink::Answer KWinLink::ask(std::string_view operation, nlohmann::json args) {
  return impl_->ask(operation, std::move(args));
}

const std::string& KWinLink::server_token() const { return impl_->token(); }

std::unique_ptr<KWinLink::Subscription> KWinLink::listen(EventListener listener) {
  return std::make_unique<Subscription>(impl_, impl_->add_listener(std::move(listener)));
}

KWinLink::Subscription::~Subscription() {
  // The subscription does not keep the link alive, and may outlive it; then there is nothing left
  // to remove.
  if (auto impl = impl_.lock()) impl->remove_listener(key_);
}

// "refused:gone" gives "gone"; an error without the prefix came from the link and gives none.
std::optional<std::string> refusal_reason(const std::string& error) {
  if (!error.starts_with(kRefusalPrefix)) return std::nullopt;
  return error.substr(std::string_view(kRefusalPrefix).size());
}

}  // namespace pavrin_lib::platform::kwin
