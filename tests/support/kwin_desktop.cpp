// Starts KWin headless on a private bus and watches it through scripts of the fixture's own, each
// step waited for by what KWin tells (a pipe, a D-Bus reply, a script's report), never by a clock.
#include "support/kwin_desktop.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <expected>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <cstring>
#include <xcb/xcb.h>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/desktop_processes.hpp"

namespace pavrin_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Name and path are spelled out a second time in pavrinReport inside observer_prelude. Both copies
// have to change together, or KWin's scripts report to nobody and each script run ends by its time
// limit.
constexpr const char* kObserverName = "org.pavrin.test.KWinObserver";
constexpr const char* kObserverPath = "/org/pavrin/test/KWinObserver";
// GDBus checks incoming arguments against this description before on_call runs, so the two strings
// declared here are what lets on_call unpack "(&s&s)" without checking types itself.
constexpr const char* kObserverXml =
    "<node><interface name='org.pavrin.test.KWinObserver'>"
    "<method name='Report'><arg type='s' name='tag' direction='in'/><arg type='s' name='json' direction='in'/></method>"
    "</interface></node>";
// Wayland clients resolve a plain socket name against XDG_RUNTIME_DIR. That folder is private to
// each desktop, so one fixed name does not collide between test programs running side by side.
constexpr const char* kSocketName = "pavrin-kwin";

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// Holds the GError a GLib call may fill in through &box.error and frees it at the end of the
// scope. text() returns a copy, so the message may be used after the box is gone.
struct ErrorBox {
  GError* error = nullptr;
  ~ErrorBox() { g_clear_error(&error); }
  std::string text() const { return error ? error->message : "unknown error"; }
};

// Sole owner of a descriptor, with -1 meaning none. It can be moved but not copied, as a second
// owner would close a number that may already belong to another file.
class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    // The exchange empties the source before reset runs. On self-assignment fd_ is therefore
    // already -1, nothing is closed, and the same descriptor is put back.
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const noexcept { return fd_; }
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// mkdtemp writes the chosen name over the six X in place and creates the folder for its owner
// alone, so the changed pattern is itself the path to return.
fs::path private_folder() {
  std::string pattern = (fs::temp_directory_path() / "pavrin-kwin-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a private folder");
  return pattern;
}

std::chrono::milliseconds left_until(Clock::time_point deadline) {
  // Clamped at zero because poll takes a negative timeout as "wait forever". The cast cuts
  // fractions off: 0.9 ms left becomes 0, which polls once without waiting.
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Everything the descriptor delivers until its writer closes it, within the time; nullopt when the
// time runs out or `ended` (a pidfd, -1 for none) reports its process gone first.
std::optional<std::string> read_until_closed(int fd, int ended, Clock::time_point deadline) {
  std::string text;
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {ended, POLLIN, 0}};
    // The time left is worked out anew on each pass, so partial reads and interrupted polls do not
    // stretch the deadline. Without a pidfd just the first entry is passed, and fds[1].revents
    // keeps its zero.
    const int ready = poll(fds, ended >= 0 ? 2 : 1, static_cast<int>(left_until(deadline).count()));
    if (ready == 0) return std::nullopt;
    if (ready < 0) continue;
    // Text is looked at before the pidfd, so what was written just ahead of the process's end is
    // still collected. A closed writer may show as POLLHUP without POLLIN; the read then gives 0,
    // which marks the text as complete. On Linux a FIFO that has had no writer yet reports
    // neither, so an early wait is not taken for an end.
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[512];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) return text;
    }
    // A pidfd turns readable when its process terminates. This is reached when the descriptor had
    // nothing to deliver in this pass, and it spares the caller the rest of the deadline.
    if (ended >= 0 && (fds[1].revents & POLLIN)) return std::nullopt;
  }
}

// Wraps text as one single-quoted word for sh. Nothing is special inside single quotes except the
// quote itself, so each one closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What every observer script starts with: the report back to the fixture, and one window as JSON.
// KWin 5 lists "clients" where KWin 6 lists "windows"; KWin 5 hands byte arrays (the class) to
// scripts as ArrayBuffers.
std::string observer_prelude(const std::string& tag) {
  // The tag goes in as a JSON string, which is also a valid JavaScript literal. pavrinReport sends
  // it back with the result, and run_observer_script finds the report by it.
  return "var pavrinTag = " + nlohmann::json(tag).dump() + ";\n" + R"js(
function pavrinReport(value) {
  callDBus("org.pavrin.test.KWinObserver", "/org/pavrin/test/KWinObserver", "org.pavrin.test.KWinObserver",
           "Report", pavrinTag, JSON.stringify(value));
}
function pavrinText(value) {
  if (value === undefined || value === null) return "";
  if (value instanceof ArrayBuffer) return String.fromCharCode.apply(null, new Uint8Array(value));
  return String(value);
}
function pavrinWindows() {
  return workspace.windowList ? workspace.windowList() : workspace.clientList();
}
// The name of the one virtual desktop a window is on; empty on all of them. KWin 5 numbers desktops
// from 1, KWin 6 gives desktop objects.
function pavrinDesktopName(w) {
  if (w.onAllDesktops) return "";
  if (w.desktops !== undefined) return w.desktops.length === 1 ? pavrinText(w.desktops[0].name) : "";
  return w.desktop > 0 ? pavrinText(workspace.desktopName(w.desktop)) : "";
}
function pavrinDescribe(w) {
  return {uuid: pavrinText(w.internalId), caption: pavrinText(w.caption), resource_class: pavrinText(w.resourceClass),
          desktop_file: pavrinText(w.desktopFileName), pid: w.pid > 0 ? w.pid : 0, minimized: !!w.minimized,
          keep_above: !!w.keepAbove, opacity: Number(w.opacity), normal: !!w.normalWindow, x11: !!w.windowId,
          desktop_name: pavrinDesktopName(w)};
}
function pavrinOnAdded(handler) { (workspace.windowAdded || workspace.clientAdded).connect(handler); }
function pavrinOnRemoved(handler) { (workspace.windowRemoved || workspace.clientRemoved).connect(handler); }
)js";
}

// Answers at once when the condition holds, else each time a window comes, goes or is renamed; the
// answer is sent once.
std::string awaiting_script(const std::string& caption, bool present) {
  // With present false and the window still listed, found !== null is true, differs from
  // pavrinPresent, and the script stays silent. When the window is removed it is passed as
  // `leaving` and skipped, since the list may still hold it; nothing is found, the values agree
  // and [] is reported. With present true the report holds exactly one window, which await_window
  // relies on.
  return "var pavrinWanted = " + nlohmann::json(caption).dump() + ";\nvar pavrinPresent = " +
         (present ? "true" : "false") + ";\n" + R"js(
var pavrinDone = false;
function pavrinCheck(leaving) {
  if (pavrinDone) return;
  var found = null;
  var all = pavrinWindows();
  for (var i = 0; i < all.length; ++i) {
    if (all[i] !== leaving && pavrinText(all[i].caption) === pavrinWanted) { found = all[i]; break; }
  }
  if ((found !== null) !== pavrinPresent) return;
  pavrinDone = true;
  pavrinReport(found !== null ? [pavrinDescribe(found)] : []);
}
function pavrinFollow(w) { w.captionChanged.connect(function () { pavrinCheck(null); }); }
var pavrinNow = pavrinWindows();
for (var i = 0; i < pavrinNow.length; ++i) pavrinFollow(pavrinNow[i]);
pavrinOnAdded(function (w) { pavrinFollow(w); pavrinCheck(null); });
pavrinOnRemoved(function (w) { pavrinCheck(w); });
pavrinCheck(null);
)js";
}

// An empty desktop still reports, as []. A missing report therefore means that the script did not
// answer, not that there are no windows.
constexpr const char* kListingScript = R"js(
var pavrinAll = pavrinWindows();
var pavrinOut = [];
for (var i = 0; i < pavrinAll.length; ++i) pavrinOut.push(pavrinDescribe(pavrinAll[i]));
pavrinReport(pavrinOut);
)js";

// The processes of the X11 clients XWayland has, read from the list KWin keeps on its root window.
// KWin 6 gives scripts no X11 window id to tell them by, where KWin 5 does.
std::set<std::uint32_t> xwayland_client_pids() {
  std::set<std::uint32_t> pids;
  // A null name makes xcb take DISPLAY, which the constructor has pointed at XWayland by the time
  // windows are parsed. xcb_connect returns an object even when it fails, so the disconnect at the
  // end runs on both paths.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) == 0) {
    auto atom = [&](const char* name) {
      // The 1 asks for an existing atom without creating it. A name nobody has interned comes back
      // as XCB_ATOM_NONE, the property request on it fails, and `words` gives an empty list.
      auto* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
      const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(reply);
      return value;
    };
    auto words = [&](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
      std::vector<std::uint32_t> values;
      // The limit of 4096 counts 32-bit units, so at most that many entries are read. The value
      // length below is in bytes, hence the division: 12 bytes are 3 entries. A missing property
      // or one of another type gives an empty list.
      auto* reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
      if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
      }
      std::free(reply);
      return values;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pid_atom = atom("_NET_WM_PID");
    for (std::uint32_t client : words(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
      for (std::uint32_t pid : words(client, pid_atom, XCB_ATOM_CARDINAL)) pids.insert(pid);
    }
  }
  xcb_disconnect(connection);
  return pids;
}

// The keys must match those pavrinDescribe writes. at() throws on a missing key and get() on a
// wrong type, so a script and a parser that have drifted apart show up here and not as default
// values.
std::vector<KWinWindow> parse_windows(const std::string& text) {
  std::vector<KWinWindow> windows;
  for (const auto& item : nlohmann::json::parse(text)) {
    windows.push_back(KWinWindow{
        .uuid = item.at("uuid").get<std::string>(),
        .caption = item.at("caption").get<std::string>(),
        .resource_class = item.at("resource_class").get<std::string>(),
        .desktop_file = item.at("desktop_file").get<std::string>(),
        .pid = item.at("pid").get<std::uint32_t>(),
        .minimized = item.at("minimized").get<bool>(),
        .keep_above = item.at("keep_above").get<bool>(),
        .opacity = item.at("opacity").get<double>(),
        .normal = item.at("normal").get<bool>(),
        .x11 = item.at("x11").get<bool>(),
        .desktop_name = item.at("desktop_name").get<std::string>(),
    });
  }
  const auto x11_pids = xwayland_client_pids();
  // Keeps a true value the script already gave and adds windows whose process owns an X11 client.
  // If the script says false for pid 4321 and the root window's list leads to 4321, the window
  // ends up as x11.
  for (auto& window : windows) window.x11 = window.x11 || x11_pids.contains(window.pid);
  return windows;
}

}  // namespace

// The fixture's connection to the private bus, its name there and the reports scripts sent it.
struct KWinDesktop::Observer {
  // A context of its own means that on_call runs just while run_observer_script iterates it, on
  // that same thread, so `reports` needs no lock. Declared first, it is also destroyed last, after
  // the connection.
  std::unique_ptr<GMainContext, ContextUnref> context{g_main_context_new()};
  std::unique_ptr<GDBusConnection, GObjectUnref> connection;
  guint registration = 0;
  std::map<std::string, std::string> reports;

  // A connection that never came up leaves nothing to undo. Otherwise the object is unregistered
  // before the close, because its registration carries a raw pointer to this Observer.
  ~Observer() {
    if (!connection) return;
    if (registration) g_dbus_connection_unregister_object(connection.get(), registration);
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
  }

  // A synchronous call to KWin; the error's text when it fails.
  std::expected<Variant, std::string> call(const char* destination, const char* path, const char* interface,
                                           const char* method, GVariant* parameters, const GVariantType* reply,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    ErrorBox error;
    // Takes over a floating `parameters`, so callers pass g_variant_new(...) directly and do not
    // free it. A reply of another type than `reply` comes back as an error, which lets callers
    // unpack the answer without checking it; a null `reply` accepts any type.
    GVariant* answer = g_dbus_connection_call_sync(connection.get(), destination, path, interface, method, parameters,
                                                   reply, G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()),
                                                   nullptr, &error.error);
    if (!answer) return std::unexpected(std::string(method) + ": " + error.text());
    return Variant(answer);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* observer = static_cast<Observer*>(data);
    // An exception must not travel through GLib's C frames, so it is turned into a D-Bus error.
    // Either way the invocation gets an answer and the calling script is not left waiting.
    try {
      if (g_strcmp0(method, "Report") == 0) {
        const gchar* tag = nullptr;
        const gchar* json = nullptr;
        // "&s" lends pointers into `parameters` instead of copying. They hold until this handler
        // returns, and the map stores its own strings.
        g_variant_get(parameters, "(&s&s)", &tag, &json);
        observer->reports.insert_or_assign(tag, json);
      }
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } catch (...) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.pavrin.test.Failed", "the observer failed");
    }
  }
};

KWinDesktop::KWinDesktop(std::chrono::milliseconds patience) : folder_(private_folder()), patience_(patience) {
  // One deadline covers the bus, XWayland and the final ping together: what an early step uses up
  // is missing from the later ones.
  const auto deadline = Clock::now() + patience;
  // Descendants whose parent ends are handed to this process instead of init, so helpers left by
  // KWin or a client can still be found and reaped at shutdown. The environment below is set
  // before the first child starts, because children inherit it as it is at that moment.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (const char* sub : {"home", "config", "data", "state", "cache", "runtime"}) fs::create_directory(folder_ / sub);
  // The runtime folder has to be accessible to its owner alone, whatever umask the test was
  // started with; programs that use it may complain or refuse otherwise.
  fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", (folder_ / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  // KWin would otherwise take an outer display for a nested session.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // XWayland puts its sockets there and KWin gives up on XWayland when the folder is missing.
  if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);

  // KWin hands org_kde_kwin_fake_input only to the program this entry names.
  fs::create_directories(folder_ / "data" / "applications");
  // The Exec path must be the very program press_keys runs. The stream is a temporary, so the file
  // is flushed and closed at the end of this statement, well before KWin reads it.
  std::ofstream(folder_ / "data" / "applications" / "pavrin-fake-keys.desktop")
      << "[Desktop Entry]\nType=Application\nName=pavrin-fake-keys\nExec=" << PAVRIN_FAKE_KEYS
      << "\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
  // KWin 6 finds that entry only through a menu that includes every application: KDE Frameworks 6
  // ship none of their own (KWin 5 reads the one of its frameworks, kf5-applications.menu).
  fs::create_directories(folder_ / "config" / "menus");
  std::ofstream(folder_ / "config" / "menus" / "applications.menu")
      << "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
         "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>\n";

  // A bus that starts no services, so nothing outlives the desktop.
  const fs::path config = folder_ / "session-bus.conf";
  // "unix:dir=" lets the daemon pick a socket name inside the private folder, so the real address
  // is known only from what the daemon prints. The policy lets the observer and KWin own their
  // names.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir="
                        << folder_.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  try {
    int address[2];
    if (pipe2(address, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Fd reading(address[0]);
    Fd writing(address[1]);
    bus_ = ChildProcess({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                        SpawnOptions{.stdout_fd = writing.get()});
    // The daemon has its own copy of the writing end. Closing this one means that a daemon which
    // dies without printing ends the pipe, instead of leaving the reader to wait for a writer in
    // its own process.
    writing.reset();
    setenv("DBUS_SESSION_BUS_ADDRESS", first_line(reading.get(), left_until(deadline), "dbus-daemon").c_str(), 1);
  } catch (const std::exception& e) {
    fail(std::string("the session bus did not come up: ") + e.what());
  }

  observer_ = std::make_unique<Observer>();
  {
    ErrorBox error;
    observer_->connection.reset(g_dbus_connection_new_for_address_sync(
        getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error.error));
    if (!observer_->connection) fail("cannot connect to the private session bus: " + error.text());
    // With exit-on-close set, GLib would end the test process as soon as the bus goes away.
    g_dbus_connection_set_exit_on_close(observer_->connection.get(), FALSE);
    std::unique_ptr<GDBusNodeInfo, void (*)(GDBusNodeInfo*)> node(g_dbus_node_info_new_for_xml(kObserverXml, nullptr),
                                                                  g_dbus_node_info_unref);
    static const GDBusInterfaceVTable vtable{&Observer::on_call, nullptr, nullptr, {}};
    // GDBus delivers calls on an object to the context that is the thread's default at
    // registration. Without this push the Report calls would go to the global context, which
    // run_observer_script does not iterate, and each script would time out.
    g_main_context_push_thread_default(observer_->context.get());
    observer_->registration = g_dbus_connection_register_object(observer_->connection.get(), kObserverPath,
                                                                node->interfaces[0], &vtable, observer_.get(),
                                                                nullptr, &error.error);
    g_main_context_pop_thread_default(observer_->context.get());
    if (!observer_->registration) fail("cannot serve the observer: " + error.text());
    // Scripts address the observer by this name, so it is requested before KWin is started.
    auto owned = observer_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "RequestName", g_variant_new("(su)", kObserverName, 4u), G_VARIANT_TYPE("(u)"));
    if (!owned) fail("cannot own " + std::string(kObserverName) + ": " + owned.error());
  }

  // KWin starts the program named after its options once XWayland is up, with DISPLAY set to it:
  // that program writes it into a FIFO this side reads.
  const fs::path display_fifo = folder_ / "display.fifo";
  if (mkfifo(display_fifo.c_str(), 0600) != 0) fail("cannot make a FIFO for XWayland's display");
  // O_NONBLOCK lets the open return although no writer exists yet; a plain open would wait here
  // for a program that KWin, not yet started, is to run. With a reader in place, the writer's own
  // open does not block either.
  Fd display_reader(open(display_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (display_reader.get() < 0) fail("cannot open the FIFO for XWayland's display");

  const fs::path kwin_copy = folder_ / "kwin_wayland";
  try {
    fs::copy_file("/usr/bin/kwin_wayland", kwin_copy);
    fs::permissions(kwin_copy, fs::perms::owner_all, fs::perm_options::replace);
  } catch (const std::exception& e) {
    fail(std::string("cannot copy /usr/bin/kwin_wayland (package kwin-wayland): ") + e.what());
  }
  // Output and errors share one descriptor and so one file offset, which keeps them in order and
  // stops them from overwriting each other.
  const Fd log(open((folder_ / "kwin.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  try {
    // The path is quoted twice: the inner quotes are for sh when it runs the redirection, the
    // outer ones keep the whole printf command together as the single argument after -c. Dropping
    // either layer breaks the command apart at its spaces.
    kwin_ = ChildProcess({kwin_copy.string(), "--virtual", "--xwayland", "--width", "1280", "--height", "800",
                          "--socket", kSocketName,
                          "sh -c " + shell_quoted("printf '%s\\n' \"$DISPLAY\" > " + shell_quoted(display_fifo.string()))},
                         SpawnOptions{.stdout_fd = log.get(), .stderr_fd = log.get()});
  } catch (const std::exception& e) {
    fail(std::string("kwin_wayland did not start: ") + e.what());
  }
  // Lets the wait below end as soon as KWin exits instead of at the deadline. If the call fails it
  // gives -1, which read_until_closed takes as "no process to watch", leaving the deadline alone
  // to end the wait.
  const Fd kwin_ended(static_cast<int>(syscall(SYS_pidfd_open, kwin_.pid(), 0)));
  const auto said = read_until_closed(display_reader.get(), kwin_ended.get(), deadline);
  // An X display name contains a colon. If DISPLAY was empty the program writes a bare line break,
  // which is refused here; ":1" and a line break passes, and the cut at the line break below
  // leaves ":1".
  if (!said || said->find(':') == std::string::npos) {
    fail("kwin_wayland did not bring up XWayland and start its session within " + std::to_string(patience.count()) +
         " ms");
  }
  // Set only now, because KWin itself had to start without these variables. Clients started from
  // here on inherit them, and so does the X11 lookup in parse_windows.
  setenv("WAYLAND_DISPLAY", kSocketName, 1);
  setenv("DISPLAY", said->substr(0, said->find('\n')).c_str(), 1);
  // XWayland being up does not show that KWin is on the bus, which each observer script needs. The
  // ping gets what is left of the deadline.
  auto pong = observer_->call("org.kde.KWin", "/Scripting", "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                              left_until(deadline));
  if (!pong) fail("org.kde.KWin does not answer on the session bus: " + pong.error());
}

KWinDesktop::~KWinDesktop() { shut_down(); }

// Clients go first, newest before oldest, while their display server still runs. The observer
// closes its connection before the bus ends, and stray processes are ended before the folder they
// may still write to is removed. An error from the removal is dropped, as this also runs in the
// destructor.
void KWinDesktop::shut_down() noexcept {
  while (!programs_.empty()) {
    programs_.back().terminate(std::chrono::seconds(5));
    programs_.pop_back();
  }
  observer_.reset();
  kwin_.terminate(std::chrono::seconds(5));
  bus_.terminate(std::chrono::seconds(5));
  end_left_behind();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// The log is read first because shut_down deletes the folder it lies in. The explicit shut_down is
// needed because a constructor that throws does not get its destructor run.
void KWinDesktop::fail(const std::string& what) {
  const std::string said = kwin_log_tail();
  shut_down();
  throw std::runtime_error(what + "; KWin's log ends with:\n" + said);
}

// A log that does not exist yet, as when the bus fails before KWin starts, reads as empty text. A
// longer one is cut to its last 3000 bytes: of 5000 bytes, the first 2000 give way to the
// ellipsis.
std::string KWinDesktop::kwin_log_tail() const {
  std::ifstream in(folder_ / "kwin.log");
  std::string said((std::istreambuf_iterator<char>(in)), {});
  if (said.size() > 3000) said = "…" + said.substr(said.size() - 3000);
  return said;
}

ChildProcess& KWinDesktop::start_program(const std::vector<std::string>& argv, Settings extra_env) {
  // Running the program through env sets the variables for it alone and leaves this process's
  // environment unchanged. The assignments must come before argv, since env takes the first word
  // without "=" as the program. It then replaces itself with that program, so the process id stays
  // the same.
  std::vector<std::string> command{"env"};
  for (const auto& [name, value] : extra_env) command.push_back(name + "=" + value);
  command.insert(command.end(), argv.begin(), argv.end());
  // Clients share this log, and O_APPEND puts each write at the current end, so they do not
  // overwrite one another. The local descriptor may close on return because the child has its own
  // copy.
  const Fd log(open((folder_ / "clients.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  return programs_.emplace_back(command, SpawnOptions{.stdin_pipe = true, .stdout_fd = log.get(), .stderr_fd = log.get()});
}

KWinWindow KWinDesktop::start_client(KWinClient client, const std::string& caption) {
  // programs_ grows by one with each start and shrinks only at shutdown, so the number is not
  // reused: a Qt client started first gets client-0.qml, and one started after it client-1.qml.
  const std::string file = "client-" + std::to_string(programs_.size());
  switch (client) {
    case KWinClient::GtkWayland:
      start_program({PAVRIN_WAYLAND_WINDOW, "--title", caption, "--app-id", "org.pavrin.test.WaylandWindow"},
                    {{"GDK_BACKEND", "wayland"}});
      break;
    case KWinClient::QtWayland: {
      const fs::path qml = folder_ / (file + ".qml");
      // The JSON form of the caption doubles as a QML string literal, so quotes and backslashes in
      // it do not end the title early.
      std::ofstream(qml) << "import QtQuick 2.0\nimport QtQuick.Window 2.0\nWindow { visible: true; width: 240; "
                            "height: 120; title: "
                         << nlohmann::json(caption).dump() << " }\n";
      // The software scene graph: the virtual output has no GPU behind it.
      start_program({"qmlscene", qml.string()}, {{"QT_QPA_PLATFORM", "wayland"}, {"QT_QUICK_BACKEND", "software"}});
      break;
    }
    case KWinClient::WestonTerminal: {
      // weston-terminal has no title option; the program in it names the window with an OSC 2 sequence.
      const fs::path shell = folder_ / (file + ".sh");
      // The caption is an argument to %s and not part of the format, so percent signs and
      // backslashes in it stay as they are. `exec cat` then waits on the terminal, as the window
      // would close once its shell ended.
      std::ofstream(shell) << "#!/bin/sh\nprintf '\\033]2;%s\\007' " << shell_quoted(caption) << "\nexec cat\n";
      fs::permissions(shell, fs::perms::owner_all, fs::perm_options::replace);
      start_program({"weston-terminal", "--shell=" + shell.string()});
      break;
    }
    case KWinClient::XtermOnXWayland:
      start_program({"xterm", "-title", caption});
      break;
  }
  // The wait goes by caption alone. A window that already has this caption would satisfy it at
  // once, so each client needs a caption of its own.
  return await_window(caption, patience_);
}

KWinWindow KWinDesktop::await_window(const std::string& caption, std::chrono::milliseconds patience) {
  auto reported = run_observer_script(awaiting_script(caption, true), patience);
  if (!reported) {
    throw std::runtime_error("no window \"" + caption + "\" came up on KWin within " +
                             std::to_string(patience.count()) + " ms; KWin's log ends with:\n" + kwin_log_tail());
  }
  return parse_windows(*reported).at(0);
}

std::vector<KWinWindow> KWinDesktop::windows() {
  auto reported = run_observer_script(kListingScript, patience_);
  if (!reported) throw std::runtime_error("KWin's window listing did not come; its log ends with:\n" + kwin_log_tail());
  return parse_windows(*reported);
}

std::optional<KWinWindow> KWinDesktop::window_by_caption(const std::string& caption) {
  // Takes one fresh listing without waiting; with several equal captions the first in KWin's order
  // is returned.
  for (auto& window : windows()) {
    if (window.caption == caption) return window;
  }
  return std::nullopt;
}

void KWinDesktop::await_gone(const std::string& caption, std::chrono::milliseconds patience) {
  // Success is that a report came at all: its text is "[]", which still counts as a value. A
  // caption that was never on the desktop therefore succeeds at once.
  if (!run_observer_script(awaiting_script(caption, false), patience)) {
    throw std::runtime_error("the window \"" + caption + "\" was still on KWin after " +
                             std::to_string(patience.count()) + " ms");
  }
}

void KWinDesktop::press_keys(const std::vector<std::uint32_t>& evdev_keys) {
  std::vector<std::string> command{PAVRIN_FAKE_KEYS};
  for (std::uint32_t key : evdev_keys) command.push_back(std::to_string(key));
  const Fd log(open((folder_ / "clients.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  // Kept out of programs_, since it is waited for right here. The status is a raw wait status, so
  // exit code 1 appears as 256 in the message below.
  ChildProcess keys(command, SpawnOptions{.stdout_fd = log.get(), .stderr_fd = log.get()});
  const int status = keys.close_input_and_wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream in(folder_ / "clients.log");
    std::string said((std::istreambuf_iterator<char>(in)), {});
    throw std::runtime_error("pavrin-fake-keys failed (status " + std::to_string(status) + "):\n" + said);
  }
}

std::optional<std::string> KWinDesktop::run_observer_script(const std::string& body, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  // A new tag for each run keeps a report that arrives after its time limit from being taken for
  // the answer to a later script. It also gives KWin a fresh script name each time.
  const std::string tag = "observer-" + std::to_string(++scripts_run_);
  const std::string name = "pavrin-" + tag;
  const fs::path path = folder_ / (tag + ".js");
  std::ofstream(path) << observer_prelude(tag) << body;
  auto loaded = observer_->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                g_variant_new("(ss)", path.c_str(), name.c_str()), G_VARIANT_TYPE("(i)"));
  if (!loaded) throw std::runtime_error("KWin did not load the observer script: " + loaded.error());
  gint32 id = -1;
  g_variant_get(loaded->get(), "(i)", &id);
  if (id < 0) throw std::runtime_error("KWin refused the observer script " + name);
  // Runs every loaded script not yet running: the same call on KWin 5 and 6, whose script objects differ.
  auto started = observer_->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", nullptr, nullptr);
  // The script may report before the reply to `start` is in. That call does not dispatch the
  // observer's context, so the report waits there until the loop below iterates it.
  std::optional<std::string> report;
  if (started) {
    bool late = false;
    // The iteration blocks until something happens, so the time limit has to be an event in the
    // same context. If loading used up all the time, the timer is due at once, yet a report
    // already queued can still be picked up.
    GSource* timer = g_timeout_source_new(static_cast<guint>(left_until(deadline).count()));
    g_source_set_callback(
        timer, [](gpointer data) { *static_cast<bool*>(data) = true; return G_SOURCE_REMOVE; }, &late, nullptr);
    g_source_attach(timer, observer_->context.get());
    while (!late && !observer_->reports.contains(tag)) g_main_context_iteration(observer_->context.get(), TRUE);
    // The timer holds a pointer to the local `late`, so it must leave the context before this
    // block ends. Destroying one that has already fired does nothing.
    g_source_destroy(timer);
    g_source_unref(timer);
    // Looks for the report itself rather than at `late`, so one that arrives in the same iteration
    // as the timeout still counts.
    if (auto found = observer_->reports.find(tag); found != observer_->reports.end()) {
      report = std::move(found->second);
      observer_->reports.erase(found);
    }
  }
  // Unloaded before a failed start is thrown, so neither outcome leaves the script in KWin with
  // its handlers connected. The result is not looked at, since the report is already decided.
  observer_->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                  g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"));
  if (!started) throw std::runtime_error("KWin did not start the observer script: " + started.error());
  return report;
}

}  // namespace pavrin_test
