// The grabber's Xlib connection and thread: XGrabKey under every lock-key state, key events.
#include "shell/global_shortcut/grabber.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "shell/xlib/wake_signal.hpp"
#include "shell/xlib/xlib_error_router.hpp"
#include "shell/xlib/xlib_library.hpp"

namespace pavrin_lib::shell {

namespace {

// Grabs key combinations on the X root window and reports their presses and releases from a thread
// that owns the event loop. Callers hand work to on_x_thread, which queues it, wakes the loop and
// waits for the result. grab and ungrab change grabs_, and handle matches key events against that
// table and keeps what is down in held_. The X server reports a refused grab asynchronously, so
// grab_one clears error_code_, sends its requests, syncs and then reads the code. When the loop
// ends, it releases the grabs and closes the display.
struct Grab {
  Shortcut shortcut;
  KeyCode keycode;
  unsigned modifiers;
};

}  // namespace

class ShortcutGrabber::Impl {
 public:
  // root_ is computed through x_ and display_, so those two members must stay declared before it.
  Impl(std::shared_ptr<const Xlib> x, Display* display, Listener listener)
      : x_(std::move(x)), display_(display), root_(x_->default_root_window(display)), listener_(std::move(listener)) {}

  // Must succeed before any work is handed over, since it starts the thread that runs it. The
  // thread comes last, so the loop finds the error route and the masks in place. After an early
  // failure no thread exists, and the destructor closes the display itself.
  std::expected<void, std::string> open() {
    if (!wake_.open()) return std::unexpected(std::string("无法创建全局快捷键线程的唤醒描述符。"));
    XlibErrorRouter::instance().route(*x_, display_, [this](const XErrorEvent& event) {
      int none = 0;
      error_code_.compare_exchange_strong(none, event.error_code);
    });
    // Held keys then repeat as presses only, which the held-key table turns into one press.
    Bool supported = False;
    x_->set_detectable_auto_repeat(display_, True, &supported);
    read_modifier_masks();
    thread_ = std::thread([this] { loop(); });
    return {};
  }

  ~Impl() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      wake();
      thread_.join();
    } else if (display_) {
      close_display();
    }
  }

  // Runs work on the grabber's thread and returns its result, or rethrows what it threw. It must
  // not be called from that thread, for example inside the listener: the wait would be for a task
  // that the waiting thread has to run.
  template <class T>
  T on_x_thread(std::function<T()> work) {
    // A packaged_task can only be moved while std::function needs something copyable, so the queue
    // holds a shared pointer to it.
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    auto result = task->get_future();
    {
      std::lock_guard lock(mutex_);
      if (finished_) {
        // The thread is gone and the display closed; the work sees that and does nothing.
        (*task)();
        return result.get();
      }
      tasks_.emplace_back([task] { (*task)(); });
    }
    wake();
    return result.get();
  }

  // An empty list succeeds. A list that names one combination twice fails at the second, because
  // grab_one finds the first in grabs_, and the first is then released too.
  std::expected<void, std::string> grab(const std::vector<Shortcut>& shortcuts) {
    if (!display_) return std::unexpected(std::string("全局快捷键已停止：与 X 服务器的连接已关闭。"));
    std::vector<Shortcut> done;
    for (const Shortcut& shortcut : shortcuts) {
      auto grabbed = grab_one(shortcut);
      if (!grabbed) {
        ungrab(done);
        return grabbed;
      }
      done.push_back(shortcut);
    }
    return {};
  }

  void ungrab(const std::vector<Shortcut>& shortcuts) {
    if (!display_) return;
    for (const Shortcut& shortcut : shortcuts) {
      auto found = grabs_.find(shortcut.id());
      if (found == grabs_.end()) continue;
      error_code_.store(0);
      for (unsigned locks : lock_combinations_) {
        x_->ungrab_key(display_, found->second.keycode, found->second.modifiers | locks, root_);
      }
      x_->sync(display_, False);
      error_code_.exchange(0);
      // A shortcut let go while its key is down leaves the held table here, so the listener hears
      // no release for it.
      std::erase_if(held_, [&](const auto& entry) { return entry.second.id() == shortcut.id(); });
      grabs_.erase(found);
    }
  }

 private:
  std::expected<void, std::string> grab_one(const Shortcut& shortcut) {
    const std::string text = shortcut.text();
    KeyCode keycode = x_->keysym_to_keycode(display_, shortcut.keysym);
    if (keycode == 0) {
      return std::unexpected("无法注册快捷键“" + text + "”：这个键盘上没有 " + std::string(shortcut.code) + " 键。");
    }
    unsigned modifiers = x_modifiers(shortcut.modifiers);
    // Compares what the server sees rather than ids, since two texts can lead to one keycode. X
    // lets a client repeat its own grab without an error, so without this check two shortcuts
    // would share one grab and releasing either would end both.
    for (const auto& [id, grab] : grabs_) {
      if (grab.keycode == keycode && grab.modifiers == modifiers) {
        return std::unexpected("无法注册快捷键“" + text + "”：它与“" + grab.shortcut.text() + "”是同一个组合键。");
      }
    }
    error_code_.store(0);
    for (unsigned locks : lock_combinations_) {
      x_->grab_key(display_, keycode, modifiers | locks, root_, False, GrabModeAsync, GrabModeAsync);
    }
    // XGrabKey has no reply. The round trip makes the server answer the requests above, so an
    // error from them has been routed before the code is read.
    x_->sync(display_, False);
    int error = error_code_.exchange(0);
    if (error == 0) {
      grabs_.emplace(shortcut.id(), Grab{shortcut, keycode, modifiers});
      return {};
    }
    // Our own part of a refused grab is released; another client's grab is not touched.
    for (unsigned locks : lock_combinations_) x_->ungrab_key(display_, keycode, modifiers | locks, root_);
    x_->sync(display_, False);
    error_code_.exchange(0);
    if (error == BadAccess) {
      return std::unexpected("无法注册快捷键“" + text + "”：这个组合键已被其他 X 客户端占用。");
    }
    char description[256] = {};
    x_->get_error_text(display_, error, description, sizeof description);
    return std::unexpected("无法注册快捷键“" + text + "”：X 服务器拒绝了这次抓取（" + std::string(description) + "）。");
  }

  unsigned x_modifiers(std::uint8_t modifiers) const {
    unsigned mask = 0;
    if (modifiers & kShortcutShift) mask |= ShiftMask;
    if (modifiers & kShortcutControl) mask |= ControlMask;
    if (modifiers & kShortcutAlt) mask |= alt_mask_;
    if (modifiers & kShortcutSuper) mask |= super_mask_;
    return mask;
  }

  // Num Lock, Scroll Lock, Alt and Super sit on whichever ModN the server's map puts them.
  void read_modifier_masks() {
    unsigned num_lock = 0, scroll_lock = 0;
    alt_mask_ = Mod1Mask;
    super_mask_ = Mod4Mask;
    if (XModifierKeymap* map = x_->get_modifier_mapping(display_)) {
      auto mask_of = [&](KeySym keysym) -> unsigned {
        KeyCode keycode = x_->keysym_to_keycode(display_, keysym);
        // Unused places in the modifier map hold 0, so a key missing from the keyboard would
        // otherwise match one of them.
        if (keycode == 0) return 0;
        for (int modifier = 0; modifier < 8; ++modifier) {
          for (int k = 0; k < map->max_keypermod; ++k) {
            // The map is eight rows of max_keypermod keycodes, from Shift to Mod5. With 4 per row,
            // a keycode at index 17 is in row 4, which gives 1 << 4 = 16, Mod2Mask.
            if (map->modifiermap[modifier * map->max_keypermod + k] == keycode) return 1u << modifier;
          }
        }
        return 0;
      };
      num_lock = mask_of(XK_Num_Lock);
      scroll_lock = mask_of(XK_Scroll_Lock);
      if (unsigned alt = mask_of(XK_Alt_L)) alt_mask_ = alt;
      if (unsigned super = mask_of(XK_Super_L)) super_mask_ = super;
      x_->free_modifiermap(map);
    }
    // Builds each union of the lock masks, because X matches a grab's modifiers exactly. With Caps
    // Lock at 2, Num Lock at 16 and no Scroll Lock, the list grows from {0} to {0, 2} to {0, 2,
    // 16, 18}, so a shortcut takes four grabs. The search drops repeats when two locks share a
    // modifier.
    const unsigned locks[] = {LockMask, num_lock, scroll_lock};
    lock_combinations_ = {0};
    for (unsigned lock : locks) {
      if (lock == 0) continue;
      std::size_t count = lock_combinations_.size();
      for (std::size_t i = 0; i < count; ++i) {
        unsigned combined = lock_combinations_[i] | lock;
        if (std::find(lock_combinations_.begin(), lock_combinations_.end(), combined) == lock_combinations_.end()) {
          lock_combinations_.push_back(combined);
        }
      }
    }
  }

  void wake() {
    wake_.wake();
  }

  void loop() {
    for (;;) {
      std::deque<std::function<void()>> tasks;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        stopping = stopping_;
      }
      for (auto& task : tasks) task();
      if (stopping) break;
      // The sync calls in the tasks may already have read events into Xlib's own queue, where the
      // connection's descriptor no longer announces them. They must be drained before the wait.
      while (x_->pending(display_) > 0) {
        XEvent event;
        x_->next_event(display_, &event);
        handle(event);
      }
      if (!wake_.wait_with(x_->connection_number(display_), -1)) break;
    }
    std::deque<std::function<void()>> late;
    {
      std::lock_guard lock(mutex_);
      late.swap(tasks_);
    }
    for (auto& task : late) task();
    // Copied first, because ungrab erases from grabs_.
    std::vector<Shortcut> all;
    for (const auto& [id, grab] : grabs_) all.push_back(grab.shortcut);
    ungrab(all);
    std::deque<std::function<void()>> rest;
    {
      // Closing, setting finished_ and taking the last tasks happen under one lock. A caller
      // therefore either has its task in rest or sees finished_ and runs it itself; none is left
      // waiting. With display_ null, grab returns an error and ungrab does nothing.
      std::lock_guard lock(mutex_);
      close_display();
      finished_ = true;
      rest.swap(tasks_);
    }
    for (auto& task : rest) task();
  }

  void close_display() {
    XlibErrorRouter::instance().forget(display_);
    x_->close_display(display_);
    display_ = nullptr;
  }

  void handle(XEvent& event) {
    if (event.type == MappingNotify) {
      x_->refresh_keyboard_mapping(&event.xmapping);
      if (event.xmapping.request == MappingModifier) read_modifier_masks();
      return;
    }
    if (event.type != KeyPress && event.type != KeyRelease) return;
    const XKeyEvent& key = event.xkey;
    const auto keycode = static_cast<KeyCode>(key.keycode);
    // A release is matched by keycode alone, since the user may let go of the modifiers before the
    // key.
    if (event.type == KeyRelease) {
      auto held = held_.find(keycode);
      if (held == held_.end()) return;
      Shortcut shortcut = held->second;
      held_.erase(held);
      notify(shortcut, false);
      return;
    }
    if (held_.contains(keycode)) return;  // auto-repeat of a held shortcut
    // Drops the lock and button bits. Ctrl+Shift with Num Lock on Mod2 arrives as 4 + 1 + 16 = 21
    // and is reduced to 5, the value the grab stored.
    unsigned modifiers = key.state & (ShiftMask | ControlMask | alt_mask_ | super_mask_);
    for (const auto& [id, grab] : grabs_) {
      if (grab.keycode == keycode && grab.modifiers == modifiers) {
        held_.emplace(keycode, grab.shortcut);
        notify(grab.shortcut, true);
        return;
      }
    }
  }

  void notify(const Shortcut& shortcut, bool pressed) {
    try {
      listener_(shortcut, pressed);
    } catch (const std::exception&) {
      // A listener failure must not end the watching thread.
    } catch (...) {
    }
  }

  std::shared_ptr<const Xlib> x_;
  Display* display_;
  Window root_;
  Listener listener_;
  WakeSignal wake_;
  // The first X error since the grabber last looked, set by the error router.
  std::atomic<int> error_code_{0};
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool finished_ = false;
  std::thread thread_;
  // Used on the grabber's thread only.
  std::vector<unsigned> lock_combinations_;
  unsigned alt_mask_ = Mod1Mask;
  unsigned super_mask_ = Mod4Mask;
  std::map<std::uint64_t, Grab> grabs_;
  std::map<KeyCode, Shortcut> held_;
};

std::expected<std::unique_ptr<ShortcutGrabber>, std::string> ShortcutGrabber::start(Listener listener) {
  auto impl = open_on_session_display<Impl>(std::move(listener));
  if (!impl) return std::unexpected(impl.error());
  return std::unique_ptr<ShortcutGrabber>(new ShortcutGrabber(std::move(*impl)));
}

ShortcutGrabber::ShortcutGrabber(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ShortcutGrabber::~ShortcutGrabber() = default;

std::expected<void, std::string> ShortcutGrabber::grab(const std::vector<Shortcut>& shortcuts) {
  // Capturing by reference works because on_x_thread returns only after the task has run.
  return impl_->on_x_thread<std::expected<void, std::string>>([&] { return impl_->grab(shortcuts); });
}

void ShortcutGrabber::ungrab(const std::vector<Shortcut>& shortcuts) {
  impl_->on_x_thread<void>([&] { impl_->ungrab(shortcuts); });
}

}  // namespace pavrin_lib::shell
