/*
 * Runs the program against a virtual millisecond clock. Scripted actions wait in a time-ordered
 * multimap until the clock reaches their time, then are posted to the program's scheduler and
 * dispatched. runUntil alternates dispatching with moving the clock to the earlier of the
 * scheduler's next wake-up and the next scripted time. Sleeps, sounds and open message boxes also
 * move the clock, and each is recorded for tests to read.
 */
#include "runtime/virtual_driver.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "runtime/services.h"

namespace rt {

namespace {

// Virtual time beyond which a test is taken to hang.
constexpr uint64_t kVirtualTimeLimitMs = 24ull * 3600 * 1000;

// The playing time of a PCM wave file, or 0 when it cannot be read.
uint32_t waveLengthMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char riff[12];
  // Anything but a RIFF file of type WAVE counts as unreadable and lasts 0 ms.
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
  uint32_t byteRate = 0;
  char header[8];
  while (in.read(header, 8)) {
    uint32_t size;
    std::memcpy(&size, header + 4, 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      char fmt[16];
      if (size < 16 || !in.read(fmt, 16)) return 0;
      std::memcpy(&byteRate, fmt + 8, 4);
      // Skips what is left of the format chunk plus its pad byte: a 17-byte chunk skips 1 + 1 = 2
      // bytes.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(header, "data", 4) == 0) {
      // The 64-bit product keeps large data chunks from overflowing; 88200 bytes at 44100 bytes a
      // second give 2000 ms. A data chunk seen before the format chunk finds byteRate still 0 and
      // gives 0.
      return byteRate == 0 ? 0 : static_cast<uint32_t>(uint64_t(size) * 1000 / byteRate);
    } else {
      // Chunks are padded to an even length, so an odd size skips one byte more.
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  // The file ended before any data chunk.
  return 0;
}

}  // namespace

VirtualDriver::VirtualDriver(uint32_t counterStart)
    : counterStart_(counterStart), program_(std::make_unique<Program>(*this)) {}

VirtualDriver::~VirtualDriver() = default;

// Actions at the same time stay in the order they were added, since the multimap appends equal
// keys at the end of their range.
void VirtualDriver::at(uint64_t timeMs, std::function<void()> action) { script_.emplace(timeMs, std::move(action)); }

void VirtualDriver::releaseScripted() {
  // Releases every action due at or before now, earliest first, into the scheduler's queue.
  while (!script_.empty() && script_.begin()->first <= now_) {
    program_->scheduler().post(std::move(script_.begin()->second));
    script_.erase(script_.begin());
  }
}

uint64_t VirtualDriver::nextEvent() {
  uint64_t next = program_->scheduler().beginWait();
  if (!script_.empty()) next = std::min(next, script_.begin()->first);
  return next;
}

void VirtualDriver::advanceTo(uint64_t timeMs) {
  // Each advance passes through here, so a runaway wait ends as an exception rather than an
  // endless loop.
  if (timeMs > kVirtualTimeLimitMs) throw std::runtime_error("virtual time ran past its limit: the program hangs");
  // The clock never goes back, even when asked for an earlier time.
  now_ = std::max(now_, timeMs);
}

void VirtualDriver::runUntil(uint64_t timeMs) {
  if (ended_) return;
  try {
    for (;;) {
      doEvents();
      const uint64_t next = nextEvent();
      // When nothing is due by the target, the clock stops exactly at the target.
      if (next > timeMs) {
        advanceTo(timeMs);
        program_->scheduler().endWait();
        return;
      }
      advanceTo(next);
    }
  } catch (const ProgramEnded&) {
    ended_ = true;
    endedAt_ = now_;
  }
}

void VirtualDriver::run(std::function<void()> action) {
  // Scheduling at now_ and running until now_ dispatches it and whatever becomes due without
  // moving the clock.
  at(now_, std::move(action));
  runUntil(now_);
}

void VirtualDriver::sleep(uint32_t ms) {
  // Records the requested length, while the clock moves at least 1 ms.
  sleeps_.push_back(ms);
  // Sleep(0) still lets a millisecond pass, so that short waits come to an end.
  advanceTo(now_ + std::max<uint32_t>(ms, 1));
}

void VirtualDriver::doEvents() {
  releaseScripted();
  program_->scheduler().dispatch();
}

void VirtualDriver::playSound(const std::string& path) {
  sounds_.push_back(path);
  // A negative soundLength_ means no override, so the length comes from the wave file.
  advanceTo(now_ + (soundLength_ >= 0 ? uint64_t(soundLength_) : waveLengthMs(path)));
}

void VirtualDriver::messageBox(const std::string& text, int style, const std::string& caption) {
  boxes_.push_back({text, style, caption, now_});
  boxOpen_ = true;
  // Keeps the program's events and scripted input running while the box is open; only
  // closeMessageBox, called from one of them, ends the wait.
  while (boxOpen_) {
    doEvents();
    if (!boxOpen_) break;
    const uint64_t next = nextEvent();
    // With nothing pending the box could never close, so the wait fails instead of spinning.
    if (next == Scheduler::kNever) throw std::runtime_error("a message box waits with nothing left to close it");
    advanceTo(next);
  }
}

void VirtualDriver::closeMessageBox() { boxOpen_ = false; }

void VirtualDriver::scriptRandom(std::vector<float> values) { program_->scriptRandom(std::move(values)); }

}  // namespace rt
