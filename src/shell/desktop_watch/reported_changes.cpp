// Folding a compositor's reported changes into runs, with a timer on the main loop.
#include "shell/desktop_watch/reported_changes.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "shell/desktop_watch/change_coalescer.hpp"

namespace pavrin_lib::shell {

// Folds change notifications from any thread into runs and hands each run's count to the listener
// on the main loop. note() records a change in the coalescer and, if no timer or hop is pending,
// queues on_schedule, which sets the timer there; on_due then takes the run or sets the timer
// again. One mutex guards the coalescer, the timer id and both flags. Destruction resets the
// source handle before stop(), after which note() and schedule_locked() do nothing.
class ReportedChanges::Impl : public std::enable_shared_from_this<Impl> {
 public:
  explicit Impl(Listener listener) : listener_(std::move(listener)) {}
  ~Impl() {
    if (timer_) g_source_remove(timer_);
  }

  // Any thread.
  void note() {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    coalescer_.note(ChangeCoalescer::Clock::now());
    // At most one hop is pending: a hundred changes noted before the main loop gets round to it
    // queue one idle callback, not a hundred.
    if (timer_ == 0 && !scheduling_) {
      scheduling_ = true;
      // The timer belongs to the main loop; hop there to set it, holding the object alive.
      auto* self = new std::shared_ptr<Impl>(shared_from_this());
      g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::on_schedule, self, &Impl::drop);
    }
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (timer_) g_source_remove(std::exchange(timer_, 0));
  }

  std::shared_ptr<void> source_handle;

 private:
  static void drop(gpointer data) { delete static_cast<std::shared_ptr<Impl>*>(data); }

  static gboolean on_schedule(gpointer data) {
    auto& self = *static_cast<std::shared_ptr<Impl>*>(data);
    std::lock_guard lock(self->mutex_);
    self->scheduling_ = false;
    self->schedule_locked();
    return G_SOURCE_REMOVE;
  }

  // Main loop, mutex_ held.
  void schedule_locked() {
    if (stopped_ || timer_) return;
    auto due = coalescer_.due();
    if (!due) return;
    // Rounded up so that the timer does not fire before the run is due: 0.4 ms left becomes 1 ms.
    // A moment already past gives a negative wait, which the next line raises to 0.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - ChangeCoalescer::Clock::now());
    timer_ = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(wait.count(), 0)), &Impl::on_due, this);
  }

  static gboolean on_due(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::uint64_t changes = 0;
    {
      std::lock_guard lock(self->mutex_);
      // Returning G_SOURCE_REMOVE ends this timer, so its id is cleared first; otherwise
      // schedule_locked() would take it for a pending one and set none.
      self->timer_ = 0;
      changes = self->coalescer_.take_if_due(ChangeCoalescer::Clock::now());
      if (changes == 0) self->schedule_locked();
    }
    // Called with the mutex released, so a change noted meanwhile, even from inside the listener,
    // does not block.
    if (changes != 0) self->listener_(changes);
    {
      std::lock_guard lock(self->mutex_);
      self->schedule_locked();
    }
    return G_SOURCE_REMOVE;
  }

  Listener listener_;
  std::mutex mutex_;
  ChangeCoalescer coalescer_{kQuietSpell, kLongestWait};
  guint timer_ = 0;
  bool scheduling_ = false;
  bool stopped_ = false;
};

std::unique_ptr<ReportedChanges> ReportedChanges::start(const ChangeSource& source, Listener listener) {
  if (!source) return nullptr;
  auto impl = std::make_shared<Impl>(std::move(listener));
  // A weak pointer, because the Impl owns the source handle: a strong one kept by the source's
  // callback would make a cycle.
  std::weak_ptr<Impl> weak = impl;
  impl->source_handle = source([weak] {
    if (auto alive = weak.lock()) alive->note();
  });
  if (!impl->source_handle) return nullptr;
  return std::unique_ptr<ReportedChanges>(new ReportedChanges(std::move(impl)));
}

ReportedChanges::ReportedChanges(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

ReportedChanges::~ReportedChanges() {
  // The source first, so that no thread of its notes a change after this.
  impl_->source_handle.reset();
  impl_->stop();
}

}  // namespace pavrin_lib::shell
