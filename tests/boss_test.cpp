// The shot's strike on the boss, the win and the boss's spin, in virtual time.

#include <functional>
#include <memory>
#include <vector>

#include "support.h"

namespace {

constexpr rt::Colour kRed = 0x000000FF;

// The boss at its layout place: its bottom edge lies at 720 + 1665.
constexpr float kBossLeft = 2040, kBossWidth = 1710, kBossBottom = 2385;

}  // namespace

class BossTest : public VirtualTime {
 protected:
  // A shown shot in flight with its lower end at (x, y), as a release of a full charge leaves it.
  void aimShot(float x, float y) {
    frmQuarnix& g = game();
    g.lineKill.X1 = x;
    g.lineKill.X2 = x;
    g.lineKill.Y1 = y;
    g.lineKill.Y2 = y - 120;
    g.blnShotActive = true;
    g.lineKill.Visible = true;
  }

  // The spin frame the boss shows, or -1 for any other picture.
  int bossFrame() {
    for (int i = 0; i < 8; ++i) {
      if (game().imgFiah.Picture.get() == game().imgFire[i].Picture.get()) return i;
    }
    return -1;
  }

  bool bossExploded() { return game().imgFiah.Picture.get() == game().imgBoom.Picture.get(); }

  // Opens the game window halted, as the title screen does.
  void openHalted() { vt.run([this] { title().StartGame(); }); }

  // The player closes the win's box once it has been open for holdMs; whileOpen runs when it is first seen,
  // beforeClose just before it is closed.
  void closeBoxAfter(uint64_t holdMs, std::function<void()> whileOpen = {}, std::function<void()> beforeClose = {}) {
    const uint64_t from = vt.nowMs();
    auto seen = std::make_shared<bool>(false);
    for (uint64_t t = from; t < from + 120000; t += 50) {
      at(t, [this, holdMs, whileOpen, beforeClose, seen]() {
        if (!vt.messageBoxOpen()) return;
        if (whileOpen && !*seen) {
          *seen = true;
          whileOpen();
        }
        if (vt.nowMs() < vt.messageBoxes().back().shownAtMs + holdMs) return;
        if (beforeClose) beforeClose();
        vt.closeMessageBox();
      });
    }
  }

  // With every opponent out the launcher never waits: its ticks only paint the health bar.
  void keepLauncherIdle() {
    for (int n = 0; n < 6; ++n) game().OpponentOut(n) = true;
  }

  // Sets the count as the fourth strike does; the next tick of the win check starts the win.
  void fourStrikesAt(uint64_t t) {
    at(t, [this] { game().intCheezHits = 4; });
  }
};

TEST_F(BossTest, strikeNeedsAShownShotAtOrAboveTheBottomEdgeWithinTheBossBothEdgesInclusive) {
  struct Case {
    const char* what;
    float x, y;
    bool shown, strikes;
  };
  const Case cases[] = {
      {"on the left edge", kBossLeft, kBossBottom, true, true},
      {"one twip left of it", kBossLeft - 1, kBossBottom, true, false},
      {"on the right edge", kBossLeft + kBossWidth, kBossBottom, true, true},
      {"one twip right of it", kBossLeft + kBossWidth + 1, kBossBottom, true, false},
      {"one twip below the bottom edge", kBossLeft + 855, kBossBottom + 1, true, false},
      {"above the boss's top", kBossLeft + 855, 100, true, true},
      {"hidden", kBossLeft + 855, kBossBottom, false, false},
  };
  openHalted();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt.run([&] {
      game().intCheezHits = 0;
      aimShot(c.x, c.y);
      game().lineKill.Visible = c.shown;
    });
    vt.run([this] { game().tmrKills_Timer(); });
    EXPECT_EQ(game().intCheezHits, c.strikes ? 1 : 0);
    EXPECT_EQ(game().lineKill.Visible.get(), c.shown && !c.strikes);
    EXPECT_EQ(game().lineKill.X1.get(), c.strikes ? 400.0f : c.x);
  }
}

TEST_F(BossTest, shotFromTheShipStrikesAfterTheSeventhMainTickOnceAndRetiresHiddenOnTheFifteenth) {
  startPlaying();
  frmQuarnix& g = game();
  struct Snapshot {
    bool blastShown;
    float blastLeft, blastTop;
  };
  std::vector<Snapshot> afterMainTick;
  int retiredOnTick = 0;
  g.tmrMain.Tick = [&] {
    g.tmrMain_Timer();
    afterMainTick.push_back({g.imgBlast.Visible, g.imgBlast.Left, g.imgBlast.Top});
    if (!g.blnShotActive && retiredOnTick == 0) retiredOnTick = static_cast<int>(afterMainTick.size());
  };
  int strikeOnTick = 0;
  float strikeY = 0;
  uint64_t pauseMs = 0;
  g.tmrKills.Tick = [&] {
    const int16_t before = g.intCheezHits;
    const float y = g.lineKill.Y1;
    const uint64_t start = vt.nowMs();
    const int ticks = static_cast<int>(afterMainTick.size());
    g.tmrKills_Timer();
    if (g.intCheezHits != before) {
      strikeOnTick = ticks;
      strikeY = y;
      pauseMs = vt.nowMs() - start;
    }
  };

  // The ship stands at 2520, so the shot rises at 2880 from 4440.
  vt.run([&] {
    g.blnCharged = true;
    g.keyUp(vk::Space, 0);
  });
  ASSERT_TRUE(g.blnShotActive);
  ASSERT_EQ(g.lineKill.X1.get(), 2880.0f);
  vt.runFor(600);

  EXPECT_EQ(strikeOnTick, 7);
  EXPECT_EQ(strikeY, 2340.0f);
  EXPECT_GE(pauseMs, 200u);
  EXPECT_LT(pauseMs, 216u);
  EXPECT_EQ(g.intCheezHits, 1);
  ASSERT_GE(afterMainTick.size(), 9u);
  // Inside the pause the blast stands centred on the shot while the boss sweeps on.
  EXPECT_TRUE(afterMainTick[7].blastShown);
  EXPECT_EQ(afterMainTick[7].blastLeft, 2610.0f);
  EXPECT_EQ(afterMainTick[7].blastTop, 2180.0f);
  EXPECT_FALSE(g.imgBlast.Visible);
  EXPECT_EQ(g.imgBlast.Left.get(), 5160.0f);
  EXPECT_FALSE(g.lineKill.Visible);
  EXPECT_EQ(g.lineKill.X1.get(), 400.0f);
  EXPECT_EQ(retiredOnTick, 15);
  EXPECT_FALSE(g.blnShotActive);
}

TEST_F(BossTest, fourthStrikeWinsAndEndsTheGameBehindTheTitleScreen) {
  startPlaying();
  frmQuarnix& g = game();
  uint64_t winStart = 0;
  g.tmrOtherKill.Tick = [&] {
    if (g.intCheezHits == 4 && winStart == 0) winStart = vt.nowMs();
    g.tmrOtherKill_Timer();
  };
  int titleTicksWhileBoxOpen = 0;
  title().tmrSpinny.Tick = [&] {
    if (vt.messageBoxOpen()) ++titleTicksWhileBoxOpen;
    title().tmrSpinny_Timer();
  };

  // Three strikes already: the launcher paints the bar red before the fourth. A win inside a launch wait
  // would have the launcher repaint the next game's bar when the wait ends, so it launches nothing here.
  vt.run([&] {
    keepLauncherIdle();
    g.intCheezHits = 3;
  });
  vt.runFor(100);
  ASSERT_EQ(g.shpHealth.BackColor.get(), kRed);
  // Everything is scripted before the shot: a handler started by the scripted step may hold until the end.
  const uint64_t t = vt.nowMs();
  at(t, [&] {
    g.imgOpponent[1].Visible = true;
    aimShot(g.imgFiah.Left + 855, kBossBottom + 300);
  });

  bool sawWinStart = false, sawBox = false;
  at(t + 300, [&] {
    sawWinStart = true;
    EXPECT_EQ(g.intCheezHits, 4);
    EXPECT_TRUE(g.imgBlast.Visible);
    EXPECT_TRUE(bossExploded());
    EXPECT_FALSE(g.shpHealth.Visible);
    for (rt::Image& opponent : g.imgOpponent) EXPECT_FALSE(opponent.Visible);
    EXPECT_TRUE(g.imgPause.Visible);
    EXPECT_FALSE(g.imgPlay.Visible);
    EXPECT_FALSE(g.blnPlaying);
    EXPECT_TRUE(g.blnCheezDead);
    EXPECT_EQ(g.tmrMain.Interval, 0);
    EXPECT_TRUE(vt.messageBoxes().empty());
  });
  closeBoxAfter(1000, [&] {
    sawBox = true;
    EXPECT_TRUE(g.imgBlast.Visible);
    EXPECT_TRUE(g.Visible);
  });
  vt.runFor(3000);

  EXPECT_TRUE(sawWinStart);
  EXPECT_TRUE(sawBox);
  EXPECT_GT(titleTicksWhileBoxOpen, 5);
  ASSERT_EQ(vt.messageBoxes().size(), 1u);
  const auto& box = vt.messageBoxes()[0];
  EXPECT_EQ(box.text, "YOU WIN!!!!!");
  EXPECT_EQ(box.style, 48);
  EXPECT_EQ(box.caption, "Quarnix");
  ASSERT_NE(winStart, 0u);
  EXPECT_LE(winStart, t + 150);
  EXPECT_EQ(box.shownAtMs, winStart + 1000);

  EXPECT_FALSE(g.Visible);
  EXPECT_FALSE(g.Enabled);
  EXPECT_TRUE(title().Visible);
  EXPECT_EQ(g.intCheezHits, 0);
  EXPECT_FALSE(g.blnCheezDead);
  EXPECT_FALSE(g.blnPlaying);
  EXPECT_EQ(bossFrame(), 0);
  EXPECT_TRUE(g.shpHealth.Visible);
  EXPECT_EQ(g.shpHealth.Width.get(), 1575.0f);
  EXPECT_EQ(g.shpHealth.BackColor.get(), kRed);
  // The strike's own pause ends only now, and parks the blast in the hidden window.
  EXPECT_FALSE(g.imgBlast.Visible);
  EXPECT_EQ(g.imgBlast.Left.get(), 5160.0f);

  // The win check goes on ticking behind the title screen and finds nothing to do.
  vt.runFor(1000);
  EXPECT_EQ(vt.messageBoxes().size(), 1u);
}

TEST_F(BossTest, winCheckRunsHiddenAndHaltedAndIgnoresThreeStrikes) {
  frmQuarnix& g = game();
  uint64_t winStart = 0;
  g.tmrOtherKill.Tick = [&] {
    if (g.intCheezHits == 4 && winStart == 0) winStart = vt.nowMs();
    g.tmrOtherKill_Timer();
  };
  // The count is set between the check's ticks, long after the window came up.
  auto fourthStrikeWithin16Ms = [&](const char* when) {
    const size_t boxes = vt.messageBoxes().size();
    vt.runFor(500);
    vt.run([&] { g.intCheezHits = 3; });
    vt.runFor(500);
    EXPECT_EQ(vt.messageBoxes().size(), boxes) << when;
    EXPECT_FALSE(g.blnCheezDead) << when;
    EXPECT_TRUE(g.shpHealth.Visible) << when;
    EXPECT_EQ(bossFrame(), 0) << when;

    vt.runFor(7);
    const uint64_t t = vt.nowMs();
    winStart = 0;
    closeBoxAfter(100);
    vt.run([&] { g.intCheezHits = 4; });
    vt.runFor(2000);
    EXPECT_GE(winStart, t) << when;
    EXPECT_LE(winStart, t + 16) << when;
    EXPECT_EQ(vt.messageBoxes().size(), boxes + 1) << when;
  };

  fourthStrikeWithin16Ms("while the window is hidden");
  EXPECT_FALSE(g.Visible);

  openHalted();
  ASSERT_FALSE(g.blnPlaying);
  fourthStrikeWithin16Ms("while play is halted");
}

TEST_F(BossTest, pDuringTheWinsWaitResumesPlayUnderTheWin) {
  openHalted();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  fourStrikesAt(t);
  keyDown(t + 200, vk::P);
  keyUp(t + 200, vk::P);
  float bossLeft = 0;
  at(t + 900, [&] {
    EXPECT_TRUE(g.blnPlaying);
    EXPECT_EQ(g.tmrMain.Interval, 1);
    EXPECT_TRUE(g.imgPlay.Visible);
    EXPECT_NE(g.imgFiah.Left.get(), kBossLeft);
    EXPECT_TRUE(bossExploded());
    EXPECT_FALSE(g.shpHealth.Visible);
    EXPECT_TRUE(vt.messageBoxes().empty());
    bossLeft = g.imgFiah.Left;
  });
  float bossLeftAtBox = 0, bossLeftAtClose = 0;
  closeBoxAfter(
      300, [&] { bossLeftAtBox = g.imgFiah.Left; }, [&] { bossLeftAtClose = g.imgFiah.Left; });
  vt.runFor(3000);
  ASSERT_EQ(vt.messageBoxes().size(), 1u);
  EXPECT_NE(bossLeftAtBox, bossLeft);
  EXPECT_NE(bossLeftAtClose, bossLeftAtBox) << "the board goes on behind the box";
  EXPECT_FALSE(g.Visible);
  EXPECT_TRUE(title().Visible);
  EXPECT_FALSE(g.blnPlaying);
  EXPECT_EQ(g.intCheezHits, 0);
  EXPECT_EQ(bossFrame(), 0);
}

TEST_F(BossTest, newGameDuringTheWinsWaitResetsTheBoardAndTheBoxStillEndsTheGame) {
  openHalted();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  fourStrikesAt(t);
  at(t + 300, [&] {
    g.openMenu();
    g.chooseMenuItem(g.mnuGameNew);
  });
  at(t + 500, [&] {
    EXPECT_EQ(bossFrame(), 0);
    EXPECT_TRUE(g.shpHealth.Visible);
    EXPECT_EQ(g.intCheezHits, 0);
    EXPECT_FALSE(g.blnCheezDead);
    EXPECT_TRUE(g.Visible);
    EXPECT_TRUE(vt.messageBoxes().empty());
  });
  closeBoxAfter(300);
  vt.runFor(2000);
  EXPECT_EQ(vt.messageBoxes().size(), 1u);
  EXPECT_FALSE(g.Visible);
  EXPECT_FALSE(g.Enabled);
  EXPECT_TRUE(title().Visible);
}

TEST_F(BossTest, bossSpinsThroughItsEightFramesFreezesWhileHaltedAndStandsStillWhenDestroyed) {
  startPlaying();
  frmQuarnix& g = game();
  std::vector<int> shown;
  g.tmrSpinny.Tick = [&] {
    g.tmrSpinny_Timer();
    shown.push_back(bossFrame());
  };
  for (int i = 0; i < 100 && shown.size() < 11; ++i) vt.runFor(16);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));

  vt.run([&] { g.keyDown(vk::P, 0); });
  const size_t ticksAtHalt = shown.size();
  const int frozen = bossFrame();
  vt.runFor(500);
  EXPECT_EQ(shown.size(), ticksAtHalt);
  EXPECT_EQ(bossFrame(), frozen);

  vt.run([&] { g.keyDown(vk::P, 0); });
  vt.runFor(100);
  ASSERT_GT(shown.size(), ticksAtHalt);
  EXPECT_EQ(shown[ticksAtHalt], (frozen + 1) % 8);

  vt.run([&] { g.blnCheezDead = true; });
  const size_t ticksBefore = shown.size();
  const int16_t frame = g.intSpinFrame;
  const int picture = bossFrame();
  vt.runFor(200);
  EXPECT_GT(shown.size(), ticksBefore + 5);
  EXPECT_EQ(bossFrame(), picture);
  EXPECT_EQ(g.intSpinFrame, frame);
}

TEST_F(BossTest, scriptedPlayerWinsAWholeGameAndReturnsToTheTitleScreen) {
  openHalted();
  frmQuarnix& g = game();
  // The eye, clicked while halted, keeps the opponents from ending the game.
  vt.run([&] { g.clickAt(480, 360); });
  ASSERT_TRUE(g.blnInvincible);
  closeBoxAfter(500);
  keyDown(vt.nowMs(), vk::P);
  vt.runFor(600);
  ASSERT_TRUE(g.blnPlaying);

  for (int shots = 0; shots < 40 && vt.messageBoxes().empty(); ++shots) {
    vt.run([&] { g.keyDown(vk::Space, 0); });
    for (int i = 0; i < 200 && !g.blnCharged; ++i) vt.runFor(16);
    ASSERT_TRUE(g.blnCharged);
    vt.run([&] { g.keyUp(vk::Space, 0); });
    for (int i = 0; i < 200 && g.blnShotActive && g.blnPlaying; ++i) vt.runFor(16);
  }
  vt.runFor(3000);

  ASSERT_EQ(vt.messageBoxes().size(), 1u);
  EXPECT_EQ(vt.messageBoxes()[0].text, "YOU WIN!!!!!");
  EXPECT_FALSE(vt.messageBoxOpen());
  EXPECT_FALSE(g.Visible);
  EXPECT_TRUE(title().Visible);
  EXPECT_EQ(g.intCheezHits, 0);
  EXPECT_FALSE(g.blnInvincible);
  EXPECT_FALSE(vt.ended());
}
