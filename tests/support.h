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

// Every game-state variable at the value a new game gives it.
inline void expectFreshGameState(frmQuarnix& g) {
  EXPECT_FALSE(g.blnShotActive);
  EXPECT_EQ(g.intCheezHits, 0);
  EXPECT_FALSE(g.blnCharging);
  EXPECT_FALSE(g.blnCharged);
  EXPECT_EQ(g.intLaunchOpp, 6);
  EXPECT_EQ(g.intLaunchDelay, 0);
  for (int n = 0; n < 6; ++n) EXPECT_FALSE(g.OpponentOut(n)) << "opponent " << n;
  EXPECT_FALSE(g.blnDead);
  EXPECT_FALSE(g.blnGameOver);
  EXPECT_FALSE(g.blnInvincible);
  EXPECT_FALSE(g.blnPlaying);
  EXPECT_FALSE(g.blnCheezDead);
  EXPECT_EQ(g.intYouSpeed, 0);
  EXPECT_EQ(g.intCheezSpeed, 100);
  EXPECT_EQ(g.intSpinFrame, 0);
}

// The window instances, created and loaded on first use as in the program.
class WindowInstances : public ::testing::Test {
 protected:
  frmQuarnix& game() { return frmQuarnix::instance(); }
  frmTitle& title() { return frmTitle::instance(); }
  frmAbout& about() { return frmAbout::instance(); }
  frmCryptic& cryptic() { return frmCryptic::instance(); }
};

class VirtualTime : public WindowInstances {
 protected:
  rt::VirtualDriver vt;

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
