// Single-instance plugin on GIO's GDBus: claims the bus name, serves the hand-over, forwards.
#include "shell/single_instance/single_instance_plugin.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <utility>

namespace pavrin_lib::shell {

namespace {

// Lets one process per identifier run on a session bus and hands later launches over to it.
// initialize starts a thread that opens a private bus connection, exports an object and requests
// the name, then waits for the resulting Claim. The owner keeps that thread running a main loop,
// where on_method_call passes incoming arguments to the callback. A process that finds the name
// taken sends its command line and directory to the owner and exits. If the bus cannot be used,
// the application starts without this check.
constexpr guint32 kDoNotQueue = 4;
// Reply codes of the bus's RequestName call. claim_name treats any code other than these three as
// Unavailable.
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
constexpr guint32 kExists = 3;

// The argument types must stay in step with the "(ass)" sent by forward_to_running_instance and
// the "(as&s)" unpacked in on_method_call. GDBus checks incoming calls against this description
// before the handler runs.
constexpr const char* kIntrospectionXml =
    "<node>"
    "  <interface name='org.SingleInstance.DBus'>"
    "    <method name='ExecuteCallback'>"
    "      <arg name='argv' type='as' direction='in'/>"
    "      <arg name='cwd' type='s' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;

struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* n) const { g_dbus_node_info_unref(n); }
};

struct MainContextUnref {
  void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
using MainContextPtr = std::unique_ptr<GMainContext, MainContextUnref>;

struct MainLoopUnref {
  void operator()(GMainLoop* l) const { g_main_loop_unref(l); }
};
using MainLoopPtr = std::unique_ptr<GMainLoop, MainLoopUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};

// A plain (unshared) session-bus connection: unlike g_bus_get, it does not end the process
// when the bus goes away, and it dispatches in the caller's thread-default context.
std::expected<ConnectionPtr, std::string> open_session_connection() {
  GError* raw = nullptr;
  std::unique_ptr<gchar, GFree> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!address) {
    ErrorPtr error(raw);
    return std::unexpected(std::string(error ? error->message : "no session bus address"));
  }
  // MESSAGE_BUS_CONNECTION makes GDBus send the Hello call during setup; without it the bus would
  // not accept RequestName.
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &raw);
  // Takes the error before the result is tested, so it is freed on either path; on success it is
  // null.
  ErrorPtr error(raw);
  if (!connection) return std::unexpected(std::string(error ? error->message : "cannot connect to the session bus"));
  return ConnectionPtr(connection);
}

std::string current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return to_valid_utf8(buffer.c_str());
    // ERANGE means the buffer is too small, so it doubles: a 300-byte path fails at 256 and fits
    // at 512. Other errors, such as a deleted directory, give an empty string.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> own_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return split_command_line(bytes);
}

// Owner keeps serving, Exists forwards and exits, and Unavailable lets the application start as if
// the plugin were absent.
enum class Claim { Owner, Exists, Unavailable };

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback) : callback_(std::move(callback)) {}

  ~SingleInstancePlugin() override {
    if (loop_) g_main_loop_quit(loop_.get());
    // The thread works on this object's members, so it must end before they are destroyed. Without
    // ownership, initialize has already joined it and it is no longer joinable.
    if (thread_.joinable()) thread_.join();
  }

  std::string_view name() const override { return "single_instance"; }

  // Blocks until the thread has reported its claim. Success means that this process should go on
  // running; when the name is taken, it returns only if forwarding failed.
  std::expected<void, std::string> initialize(ShellHandle& app) override {
    app_ = app;
    // Both names are set before the thread starts, because claim_name reads them there.
    // "com.example.app" gives the path "/com/example/app/SingleInstance".
    bus_name_ = single_instance_bus_name(app.config().identifier);
    object_path_ = single_instance_object_path(bus_name_);
    std::promise<Claim> claimed;
    auto outcome = claimed.get_future();
    thread_ = std::thread([this, &claimed] { serve(claimed); });
    Claim claim = outcome.get();
    if (claim == Claim::Owner) return {};
    // The thread has already closed its connection and is only winding down. It is joined before
    // forwarding, which may end the process.
    thread_.join();
    if (claim == Claim::Unavailable) return {};
    return forward_to_running_instance();
  }

  void on_event(ShellHandle&, const RunEvent& event) override {
    // Only an owner still has a connection here, since serve drops it before reporting any other
    // claim. Giving up the name at Exit lets a new launch claim it while this process is still
    // shutting down. The reply is not examined.
    if (event.kind != RunEventKind::Exit || !connection_) return;
    VariantPtr reply(g_dbus_connection_call_sync(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "ReleaseName",
                                                 g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(u)"),
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  }

 private:
  // Runs on the plugin's own thread: everything of the first connection is dispatched here.
  void serve(std::promise<Claim>& claimed) {
    MainContextPtr context(g_main_context_new());
    // Must come before claim_name: GDBus delivers calls for a registered object in the context
    // that was the thread's default at registration, and this thread's loop runs that context.
    g_main_context_push_thread_default(context.get());
    Claim claim = claim_name();
    // The loop is created, or the connection dropped, before the claim is reported, so the waiting
    // thread sees loop_ and connection_ settled.
    if (claim == Claim::Owner) loop_.reset(g_main_loop_new(context.get(), FALSE));
    else release_connection();
    claimed.set_value(claim);  // `claimed` is gone after this
    if (claim == Claim::Owner) {
      g_main_loop_run(loop_.get());
      release_connection();
    }
    // Let pending idle work of the connection run down before the context goes.
    while (g_main_context_iteration(context.get(), FALSE)) {
    }
    g_main_context_pop_thread_default(context.get());
  }

  Claim claim_name() {
    auto connection = open_session_connection();
    if (!connection) return Claim::Unavailable;
    connection_ = std::move(*connection);

    std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(g_dbus_node_info_new_for_xml(kIntrospectionXml, nullptr));
    static const GDBusInterfaceVTable vtable = {&SingleInstancePlugin::on_method_call, nullptr, nullptr, {}};
    // The object is exported before the name is requested, so a launch that finds the name taken
    // also finds the method in place.
    registration_ = g_dbus_connection_register_object(connection_.get(), object_path_.c_str(), node->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    if (registration_ == 0) return Claim::Unavailable;

    // RequestName is called directly: DO_NOT_QUEUE alone has no g_bus_own_name equivalent.
    VariantPtr reply(g_dbus_connection_call_sync(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "RequestName",
                                                 g_variant_new("(su)", bus_name_.c_str(), kDoNotQueue),
                                                 G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    if (!reply) return Claim::Unavailable;
    guint32 code = 0;
    g_variant_get(reply.get(), "(u)", &code);
    if (code == kPrimaryOwner || code == kAlreadyOwner) return Claim::Owner;
    // Code 3 means that another process holds the name. A code such as 2, queued, is treated like
    // a missing bus.
    return code == kExists ? Claim::Exists : Claim::Unavailable;
  }

  // Does nothing without a connection, and copes with claim_name stopping before the object was
  // registered, when registration_ is 0.
  void release_connection() {
    if (!connection_) return;
    if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
    registration_ = 0;
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    connection_.reset();
  }

  // Runs on the plugin's thread, so the callback does too and must move any UI work itself. Each
  // path answers the invocation exactly once, as the sender waits for the answer.
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* plugin = static_cast<SingleInstancePlugin*>(self);
    if (std::string_view(method) != kSingleInstanceMethod) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "No such method \"%s\"", method);
      return;
    }
    std::vector<std::string> argv;
    GVariantIter* items = nullptr;
    const gchar* cwd = nullptr;
    // "as" allocates an iterator that must be freed below, while "&s" only borrows text from
    // parameters; the strings are therefore copied before they are handed on.
    g_variant_get(parameters, "(as&s)", &items, &cwd);
    const gchar* item = nullptr;
    while (g_variant_iter_next(items, "&s", &item)) argv.emplace_back(item);
    g_variant_iter_free(items);
    std::string directory(cwd);
    try {
      // An empty callback is skipped and the call still succeeds. Exceptions are caught below
      // because they must not travel through GLib's C frames; they go back as D-Bus errors and
      // make the sender's initialize fail.
      if (plugin->callback_) plugin->callback_(plugin->app_, std::move(argv), std::move(directory));
    } catch (const std::exception& e) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "%s", e.what());
      return;
    } catch (...) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "callback failed");
      return;
    }
    // This empty reply is what the launching process waits for before it exits with status 0.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  std::expected<void, std::string> forward_to_running_instance() {
    // A new connection is needed, because serve closed the first one when the name turned out to
    // be taken.
    auto connection = open_session_connection();
    if (!connection) return std::unexpected(connection.error());

    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
    // GVariant strings must be valid UTF-8, which split_command_line has already ensured for each
    // argument.
    for (const auto& arg : own_command_line()) g_variant_builder_add(&args, "s", arg.c_str());
    std::string cwd = current_directory();

    GError* raw = nullptr;
    // No timeout: the running instance answers once its callback has returned.
    VariantPtr reply(g_dbus_connection_call_sync(
        connection->get(), bus_name_.c_str(), object_path_.c_str(), std::string(kSingleInstanceInterface).c_str(),
        std::string(kSingleInstanceMethod).c_str(), g_variant_new("(ass)", &args, cwd.c_str()), nullptr,
        G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr, &raw));
    ErrorPtr error(raw);
    if (!reply) {
      return std::unexpected("failed to forward arguments to the running instance: " +
                             std::string(error ? error->message : "no reply"));
    }
    g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
    // Ends this launch with success after the hand-over, so the function returns only with an
    // error.
    std::exit(0);
  }

  SecondInstanceCallback callback_;
  // Refers to no application until initialize stores the real handle, which happens before the
  // thread that uses it starts.
  ShellHandle app_{std::weak_ptr<ShellCore>()};
  std::string bus_name_;
  std::string object_path_;
  std::thread thread_;
  ConnectionPtr connection_;
  guint registration_ = 0;
  MainLoopPtr loop_;
};

}  // namespace

std::string single_instance_bus_name(std::string_view identifier) { return std::string(identifier) + ".SingleInstance"; }

// D-Bus paths allow only letters, digits, underscores and slashes, so "com.my-app.SingleInstance"
// becomes "/com/my_app/SingleInstance". A name that starts with a dot already gains its leading
// slash from the replacement and gets no second one.
std::string single_instance_object_path(std::string_view bus_name) {
  std::string path(bus_name);
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  for (char& c : path) {
    if (c == '-') c = '_';
  }
  if (!path.starts_with('/')) path.insert(path.begin(), '/');
  return path;
}

// Replaces invalid bytes with U+FFFD, since paths and arguments on Linux may hold any bytes but
// D-Bus strings may not. The length is passed along, so the view needs no terminator.
std::string to_valid_utf8(std::string_view bytes) {
  std::unique_ptr<gchar, GFree> valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return std::string(valid.get());
}

// Splits text in which each argument ends with a NUL. "app\0--x\0" gives "app" and "--x" with no
// extra entry for the final NUL, while "app\0\0" keeps the empty second argument. A last piece
// without a NUL is kept, and empty input gives no arguments.
std::vector<std::string> split_command_line(std::string_view cmdline) {
  std::vector<std::string> args;
  while (!cmdline.empty()) {
    std::size_t end = cmdline.find('\0');
    args.push_back(to_valid_utf8(cmdline.substr(0, end)));
    if (end == std::string_view::npos) break;
    cmdline.remove_prefix(end + 1);
  }
  return args;
}

// Only stores the callback; the name is not claimed until initialize runs.
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

}  // namespace pavrin_lib::shell
