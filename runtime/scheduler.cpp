#include "runtime/scheduler.h"

#include <algorithm>

#include "runtime/controls.h"

namespace rt {

void Scheduler::add(Timer& timer) {
  timers_.push_back(&timer);
  timer.registered_ = true;
  if (timer.active()) timer.dueMs_ = now() + timer.periodMs();
}

void Scheduler::remove(Timer& timer) {
  std::erase(timers_, &timer);
  timer.registered_ = false;
}

void Scheduler::post(std::function<void()> event) { input_.push_back({nextSequence_++, std::move(event)}); }

void Scheduler::dispatch() {
  ++dispatches_;
  // Input first: everything pending now. A handler that waits dispatches the rest itself, in order.
  const uint64_t cutoff = nextSequence_;
  while (!input_.empty() && input_.front().sequence < cutoff) {
    auto run = std::move(input_.front().run);
    input_.pop_front();
    run();
  }
  // Then each due timer once, in creation order. A nested dispatch may tick a timer first; it is then
  // no longer due here. The list is indexed because a tick can create a window and its timers.
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer& timer = *timers_[i];
    if (!timer.active() || timer.running_) continue;
    const uint64_t start = now();
    if (start < timer.dueMs_) continue;
    timer.dueMs_ = start + timer.periodMs();  // missed ticks are not made up
    timer.running_ = true;
    struct Reset {
      Timer& t;
      ~Reset() { t.running_ = false; }
    } reset{timer};
    if (timer.Tick) timer.Tick();
  }
}

uint64_t Scheduler::nextDue() const {
  uint64_t next = kNever;
  for (const Timer* timer : timers_) {
    if (timer->active() && !timer->running_) next = std::min(next, timer->dueMs_);
  }
  return next;
}

}  // namespace rt
