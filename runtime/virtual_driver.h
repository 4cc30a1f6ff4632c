#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/driver.h"
#include "runtime/program.h"

namespace rt {

// Runs the program in virtual time: the clock moves only when the program sleeps, plays a sound or has
// nothing to do until the next timer or scripted event. Input is scripted at virtual times.
class VirtualDriver : public Driver {
 public:
  struct MessageBox {
    std::string text;
    int style = 0;
    std::string caption;
    uint64_t shownAtMs = 0;
  };

  // counterStart is what the 32-bit millisecond counter reads at virtual time 0.
  explicit VirtualDriver(uint32_t counterStart = 0);
  ~VirtualDriver() override;

  Program& program() { return *program_; }

  // Schedules an action as pending input at a virtual time; it runs at the first dispatch from then on.
  void at(uint64_t timeMs, std::function<void()> action);
  // Runs the outer loop until the given time with no handler running, or until the program ends.
  void runUntil(uint64_t timeMs);
  void runFor(uint64_t ms) { runUntil(now_ + ms); }
  // Runs an action as input now and lets its handlers finish.
  void run(std::function<void()> action);

  bool ended() const { return ended_; }
  uint64_t endedAtMs() const { return endedAt_; }

  bool messageBoxOpen() const { return boxOpen_; }
  void closeMessageBox();
  const std::vector<MessageBox>& messageBoxes() const { return boxes_; }

  const std::vector<std::string>& soundsPlayed() const { return sounds_; }
  // Overrides the length of every sound; by default it is read from the wave file (0 when missing).
  void setSoundLengthMs(uint32_t ms) { soundLength_ = ms; }
  const std::vector<uint32_t>& sleeps() const { return sleeps_; }

  // Values the random source returns first, before its own sequence goes on.
  void scriptRandom(std::vector<float> values);

  // Driver
  uint64_t nowMs() override { return now_; }
  uint32_t tickCount() override { return counterStart_ + static_cast<uint32_t>(now_); }
  void sleep(uint32_t ms) override;
  void doEvents() override;
  void playSound(const std::string& path) override;
  void messageBox(const std::string& text, int style, const std::string& caption) override;

 private:
  void releaseScripted();
  uint64_t nextEvent();
  void advanceTo(uint64_t timeMs);

  uint32_t counterStart_;
  uint64_t now_ = 0;
  std::multimap<uint64_t, std::function<void()>> script_;
  bool ended_ = false;
  uint64_t endedAt_ = 0;
  bool boxOpen_ = false;
  std::vector<MessageBox> boxes_;
  std::vector<std::string> sounds_;
  std::vector<uint32_t> sleeps_;
  int64_t soundLength_ = -1;
  std::unique_ptr<Program> program_;
};

}  // namespace rt
