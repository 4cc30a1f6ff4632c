#pragma once

#include <cstdint>
#include <string>

namespace rt {

// What differs between the real program and the virtual-time tests: the clock, sleeping, dispatching,
// sounds and the message box.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual uint64_t nowMs() = 0;        // monotonic
  virtual uint32_t tickCount() = 0;    // 32-bit millisecond counter that wraps
  virtual void sleep(uint32_t ms) = 0;
  virtual void doEvents() = 0;         // one dispatch of pending events
  virtual void playSound(const std::string& path) = 0;  // returns when the sound has ended
  virtual void messageBox(const std::string& text, int style, const std::string& caption) = 0;
};

}  // namespace rt
