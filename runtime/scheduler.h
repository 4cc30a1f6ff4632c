#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

namespace rt {

class Timer;

// All timers of all forms and the queue of pending input. One dispatch handles the input that is pending
// when it starts, then each due timer that is not already running, in creation order, once each.
class Scheduler {
 public:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  using Clock = std::function<uint64_t()>;

  explicit Scheduler(Clock clock) : clock_(std::move(clock)) {}

  void add(Timer&);
  void remove(Timer&);
  void post(std::function<void()> event);
  void dispatch();

  uint64_t now() const { return clock_(); }
  // A driver is about to wait for input or a timer: the time to wake up at, leaving out timers that are
  // idle now. The next dispatch counts their ticks in the wait as if each had come on time.
  uint64_t beginWait();
  // The wait ends without a dispatch: idle timers due by now count as ticked.
  void endWait();
  bool inputPending() const { return !input_.empty(); }
  uint64_t dispatches() const { return dispatches_; }

 private:
  struct Event {
    uint64_t sequence;
    std::function<void()> run;
  };

  void catchUpIdleTicks(bool includingNow);

  Clock clock_;
  uint64_t waitStartMs_ = kNever;
  std::vector<Timer*> timers_;
  std::deque<Event> input_;
  uint64_t nextSequence_ = 0;
  uint64_t dispatches_ = 0;
};

}  // namespace rt
