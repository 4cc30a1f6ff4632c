#pragma once

// Shared fixtures: a fresh program in virtual time for every test, with scripted input.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "game/frmQuarnix.h"
#include "runtime/virtual_driver.h"
#include "screens/frmAbout.h"
#include "screens/frmCryptic.h"
#include "screens/frmTitle.h"

namespace vk {
constexpr int16_t Space = 32, Left = 37, Right = 39, P = 80, Shift = 16;
}  // namespace vk

class VirtualTime : public ::testing::Test {
 protected:
  rt::VirtualDriver vt;

  // The window instances, created and loaded on first use as in the program.
  frmQuarnix& game() { return frmQuarnix::instance(); }
  frmTitle& title() { return frmTitle::instance(); }
  frmAbout& about() { return frmAbout::instance(); }
  frmCryptic& cryptic() { return frmCryptic::instance(); }

  // Scripted input at a virtual time, delivered as the runtime delivers it.
  void keyDown(uint64_t atMs, int16_t key) { vt.at(atMs, [this, key] { game().keyDown(key, 0); }); }
  void keyUp(uint64_t atMs, int16_t key) { vt.at(atMs, [this, key] { game().keyUp(key, 0); }); }
  void at(uint64_t atMs, std::function<void()> action) { vt.at(atMs, std::move(action)); }

  // Opens the game window as the title screen does and starts play with P; play runs from +500 ms.
  void startPlaying() {
    vt.run([this] { title().StartGame(); });
    const uint64_t t = vt.nowMs();
    keyDown(t, vk::P);
    keyUp(t, vk::P);
    vt.runUntil(t + 500);
  }
};
