// The watcher's Xlib connection and thread: the root's client list and workspaces, each client's
// name, state, opacity, process, workspace and map state, and the coalescing of what changed.
#include "shell/desktop_watch/desktop_watcher.hpp"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <exception>
#include <algorithm>
#include <set>
#include <thread>

#include "shell/desktop_watch/change_coalescer.hpp"
#include "shell/xlib/wake_signal.hpp"
#include "shell/xlib/xlib_error_router.hpp"
#include "shell/xlib/xlib_library.hpp"

namespace pavrin_lib::shell {

namespace {

using namespace std::chrono_literals;


// The order of the names is the order of the atoms in Atoms::all: the client list first, then what
// else on the root changes the lists (the workspace switched to, and the workspaces themselves),
// then what on a client does (the workspace it is on and its ICCCM state included).
constexpr std::array kAtomNames{
    "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_SUPPORTED", "_NET_CURRENT_DESKTOP",
    "_NET_NUMBER_OF_DESKTOPS", "_NET_DESKTOP_NAMES",
    "_NET_WM_NAME", "WM_NAME", "_NET_WM_STATE", "_NET_WM_WINDOW_OPACITY", "_NET_WM_PID", "_NET_WM_DESKTOP", "WM_STATE",
};
constexpr std::size_t kRootAtoms = 6;

struct Atoms {
  std::array<Atom, kAtomNames.size()> all{};
  Atom client_list() const { return all[0]; }
  bool on_root(Atom atom) const { return std::find(all.begin(), all.begin() + kRootAtoms, atom) != all.begin() + kRootAtoms; }
  bool on_client(Atom atom) const { return std::find(all.begin() + kRootAtoms, all.end(), atom) != all.end(); }
};

constexpr long kClientEvents = PropertyChangeMask | StructureNotifyMask;

}  // namespace

class DesktopWatcher::Impl {
 public:
  Impl(std::shared_ptr<const Xlib> x, Display* display, Listener listener)
      : x_(std::move(x)),
        display_(display),
        root_(x_->default_root_window(display)),
        listener_(std::move(listener)),
        coalescer_(kQuietSpell, kLongestWait) {}

  std::expected<void, std::string> open() {
    if (!wake_.open()) return std::unexpected(std::string("无法创建桌面监视线程的唤醒描述符。"));
    // Windows vanish between the client list and our requests about them, so errors on this
    // connection are expected; they are only counted.
    XlibErrorRouter::instance().route(*x_, display_, [this](const XErrorEvent&) { dropped_errors_.fetch_add(1); });
    std::array<char*, kAtomNames.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = const_cast<char*>(kAtomNames[i]);
    if (!x_->intern_atoms(display_, names.data(), static_cast<int>(names.size()), False, atoms_.all.data())) {
      return std::unexpected(std::string("X 服务器没有给出桌面监视所需的原子。"));
    }
    x_->select_input(display_, root_, PropertyChangeMask);
    follow_client_list();
    thread_ = std::thread([this] { loop(); });
    return {};
  }

  ~Impl() {
    if (thread_.joinable()) {
      stopping_.store(true);
      wake_.wake();
      thread_.join();
    }
    XlibErrorRouter::instance().forget(display_);
    x_->close_display(display_);
  }

  std::uint64_t errors_dropped() const { return dropped_errors_.load(); }

 private:
  void loop() {
    while (!stopping_.load()) {
      while (x_->pending(display_) > 0) {
        XEvent event;
        x_->next_event(display_, &event);
        handle(event);
      }
      auto now = ChangeCoalescer::Clock::now();
      if (std::uint64_t changes = coalescer_.take_if_due(now)) notify(changes);
      int timeout = -1;
      if (auto due = coalescer_.due()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
        timeout = static_cast<int>(std::max<long long>(left, 0));
      }
      if (!wake_.wait_with(x_->connection_number(display_), timeout)) break;
    }
  }

  void handle(const XEvent& event) {
    bool changed = false;
    switch (event.type) {
      case PropertyNotify: {
        const XPropertyEvent& property = event.xproperty;
        if (property.window == root_) {
          changed = atoms_.on_root(property.atom);
          if (property.atom == atoms_.client_list()) follow_client_list();
        } else {
          changed = clients_.contains(property.window) && atoms_.on_client(property.atom);
        }
        break;
      }
      // With StructureNotifyMask on the client itself, these name the client in both fields;
      // the same events about its children are not asked for.
      case MapNotify:
        changed = clients_.contains(event.xmap.window);
        break;
      case UnmapNotify:
        changed = clients_.contains(event.xunmap.window);
        break;
      case DestroyNotify:
        changed = clients_.erase(event.xdestroywindow.window) > 0;
        break;
      default:
        break;
    }
    if (changed) coalescer_.note(ChangeCoalescer::Clock::now());
  }

  // Starts listening to clients that joined the list and stops listening to those that left.
  // Any of them may already be destroyed; the error that brings is dropped.
  void follow_client_list() {
    std::set<::Window> listed;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Any type is taken: what matters is the ids, and a list of some other type is still a list.
    int status = x_->get_window_property(display_, root_, atoms_.client_list(), 0, LONG_MAX / 4, False,
                                         AnyPropertyType, &type, &format, &count, &after, &data);
    if (status == Success && format == 32 && data) {
      // Xlib hands 32-bit items as longs.
      const auto* ids = reinterpret_cast<const unsigned long*>(data);
      listed.insert(ids, ids + count);
    }
    if (data) x_->free(data);
    for (::Window window : clients_) {
      if (!listed.contains(window)) x_->select_input(display_, window, NoEventMask);
    }
    for (::Window window : listed) {
      if (!clients_.contains(window)) x_->select_input(display_, window, kClientEvents);
    }
    clients_ = std::move(listed);
  }

  void notify(std::uint64_t changes) {
    try {
      listener_(changes);
    } catch (const std::exception&) {
      // A listener failure must not end the watching thread.
    } catch (...) {
    }
  }

  std::shared_ptr<const Xlib> x_;
  Display* display_;
  ::Window root_;
  Listener listener_;
  WakeSignal wake_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  // Counted by the error router on the watcher's thread, read from any.
  std::atomic<std::uint64_t> dropped_errors_{0};
  // Used on the watcher's thread only (and before it starts).
  Atoms atoms_;
  std::set<::Window> clients_;
  ChangeCoalescer coalescer_;
};

std::expected<std::unique_ptr<DesktopWatcher>, std::string> DesktopWatcher::start(Listener listener) {
  auto impl = open_on_session_display<Impl>(std::move(listener));
  if (!impl) return std::unexpected(impl.error());
  return std::unique_ptr<DesktopWatcher>(new DesktopWatcher(std::move(*impl)));
}

DesktopWatcher::DesktopWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopWatcher::~DesktopWatcher() = default;

std::uint64_t DesktopWatcher::errors_dropped() const { return impl_->errors_dropped(); }

}  // namespace pavrin_lib::shell
