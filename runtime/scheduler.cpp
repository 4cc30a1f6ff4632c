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
  if (waitStartMs_ != kNever) catchUpIdleTicks(false);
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

uint64_t Scheduler::beginWait() {
  waitStartMs_ = now();
  uint64_t next = kNever;
  for (Timer* timer : timers_) {
    const bool canTick = timer->active() && !timer->running_;
    timer->idleInWait_ = canTick && timer->Idle && timer->Idle();
    if (canTick && !timer->idleInWait_) next = std::min(next, timer->dueMs_);
  }
  return next;
}

void Scheduler::endWait() {
  if (waitStartMs_ != kNever) catchUpIdleTicks(true);
}

// No handler ran in the wait, so each idle timer would have ticked in vain at each of its due times in
// it, starting at once if it was overdue. A dispatch ends a wait just before its own ticks, so one due
// then still ticks there, after the input.
void Scheduler::catchUpIdleTicks(bool includingNow) {
  const uint64_t start = waitStartMs_;
  const uint64_t missedBefore = now() + (includingNow ? 1 : 0);  // ticks due before this were missed
  waitStartMs_ = kNever;
  for (Timer* timer : timers_) {
    if (!timer->idleInWait_) continue;
    timer->idleInWait_ = false;
    if (!timer->active() || timer->running_) continue;
    const uint64_t period = timer->periodMs();
    uint64_t& due = timer->dueMs_;
    if (due <= start) due = start + period;
    if (due < missedBefore) due += ((missedBefore - 1 - due) / period + 1) * period;
  }
}

}  // namespace rt
