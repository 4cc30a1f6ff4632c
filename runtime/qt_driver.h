#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/driver.h"
#include "runtime/program.h"

namespace rt {

// Runs the program on Qt's event loop. The runtime owns the loop: one pump arms a wake-up for the next
// due timer, lets Qt deliver pending events (blocking when asked to), then dispatches. No game handler
// ever runs inside a Qt slot. Needs a QApplication.
class QtDriver : public Driver {
 public:
  QtDriver();
  ~QtDriver() override;

  Program& program() { return *program_; }
  void pump(bool wait);
  // Pumps until the condition holds or the real time runs out; for tests. Returns the condition.
  bool pumpUntil(const std::function<bool()>& condition, int timeoutMs);

  uint64_t nowMs() override;
  uint32_t tickCount() override;
  void sleep(uint32_t ms) override;
  void doEvents() override { pump(false); }
  void playSound(const std::string& path) override;
  void messageBox(const std::string& text, int style, const std::string& caption) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Program> program_;
};

// The program's main: opens the display, runs start (which shows the first window), then the loop until
// the program ends. Returns the exit status.
int runProgram(int argc, char** argv, const std::function<void()>& start);

}  // namespace rt
