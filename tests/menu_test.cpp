// The game menu and the eye, in virtual time.

#include <string>

#include "support.h"

// Each helper only queues actions at virtual moments through at(); nothing happens until a test
// runs virtual time with vt.run, runFor or runUntil.
class MenuTest : public VirtualTime {
 protected:
  // The player opens the game menu and picks an item, as two events at one moment.
  void chooseAt(uint64_t t, rt::MenuItem frmQuarnix::*item) {
    at(t, [this] { game().openMenu(); });
    // Queued after the open at the same moment, so the choice always reaches play that the menu
    // has already halted; the member pointer picks the item, e.g. &frmQuarnix::mnuGameQuit.
    at(t, [this, item] { game().chooseMenuItem(game().*item); });
  }

  void clickEyeAt(uint64_t t) {
    // (480, 360) lies inside the eye's picture, which the cases in
    // eyeAnswersClicksOnlyWithinItsPicture bound at x 360 to 599 and y 240 to 479.
    at(t, [this] { game().clickAt(480, 360); });
  }

  // Opens the game window halted, as the title screen does.
  void openHalted() { vt.run([this] { title().StartGame(); }); }

  void pressP(uint64_t t) {
    // Down and up at one moment make a single P press.
    keyDown(t, vk::P);
    keyUp(t, vk::P);
  }

  // Drops opponent 0 onto the ship and lets it strike: play halts with the ship destroyed.
  void fatalHit() {
    startPlaying();
    vt.run([this] {
      frmQuarnix& g = game();
      // Same Left as the ship and 400 above it, so the opponent's strike lands on the ship.
      g.imgOpponent[0].Left = g.imgYou.Left;
      g.imgOpponent[0].Top = g.imgYou.Top - 400;
      g.imgOpponent[0].Visible = true;
      g.blnOpp0Out = true;
      // An interval of 1 makes the opponent's timer due at the next tick, so the strike comes
      // without a long wait.
      g.tmrOpp0.Interval = 1;
    });
    // At most 200 slices of 16 ms (3.2 s of virtual time), stopping as soon as the ship is dead.
    for (int i = 0; i < 200 && !game().blnDead; ++i) vt.runFor(16);
    ASSERT_TRUE(game().blnDead);
    ASSERT_FALSE(game().blnPlaying);
  }

  size_t trumpets() {
    size_t n = 0;
    // Matches on the file name alone, whatever the directory; each match adds 1.
    for (const std::string& path : vt.soundsPlayed()) n += path.ends_with("/trumpet.wav");
    return n;
  }

  void expectQuitterShown() {
    const frmQuarnix& g = game();
    EXPECT_TRUE(g.lblDead.Visible);
    EXPECT_EQ(g.lblDead.Caption.get(), "Quitter.");
    EXPECT_EQ(g.lblDead.Left.get(), 0.0f);
    EXPECT_EQ(g.lblDead.Top.get(), 0.0f);
    // A label at the window's corner with this back style is what keeps the eye from taking
    // clicks, as exitShows... checks with its click at t + 1200.
    EXPECT_EQ(g.lblDead.BackStyle.get(), 1);
    EXPECT_FALSE(g.progbarCharge.Visible);
  }

  void expectHalted() {
    EXPECT_FALSE(game().blnPlaying);
    // A main interval of 0 marks play as stopped; a running game has 1.
    EXPECT_EQ(game().tmrMain.Interval, 0);
    EXPECT_TRUE(game().imgPause.Visible);
  }
};

TEST_F(MenuTest, openingTheMenuHaltsPlayEvenWithoutAChoiceAndPResumes) {
  startPlaying();
  vt.run([this] { game().openMenu(); });
  expectHalted();
  vt.runFor(1000);
  expectHalted();
  pressP(vt.nowMs());
  // Resuming waits half a second first, so 600 ms passes the wait and the main timer is back at 1.
  vt.runFor(600);
  EXPECT_TRUE(game().blnPlaying);
  EXPECT_EQ(game().tmrMain.Interval, 1);
}

TEST_F(MenuTest, newGameResetsTheBoardAndDisarmsTheEyeLeavingPlayHalted) {
  startPlaying();
  vt.runFor(300);
  frmQuarnix& g = game();
  vt.run([&] {
    g.intCheezHits = 2;
    g.blnInvincible = true;
  });
  // Makes sure the check below is not already true: 2040 is where a new game puts the picture.
  ASSERT_NE(g.imgFiah.Left.get(), 2040.0f);
  // Chosen without the menu's halt: NewGame halts by itself.
  vt.run([&] { g.chooseMenuItem(g.mnuGameNew); });
  EXPECT_EQ(g.intCheezHits, 0);
  EXPECT_FALSE(g.blnInvincible);
  EXPECT_EQ(g.imgFiah.Left.get(), 2040.0f);
  EXPECT_TRUE(g.Visible);
  expectHalted();
}

TEST_F(MenuTest, aboutHaltsAndShowsTheAboutBoxWhoseOkResumesNothing) {
  startPlaying();
  frmQuarnix& g = game();
  vt.run([&] { g.chooseMenuItem(g.mnuGameAbt); });
  expectHalted();
  EXPECT_TRUE(about().Visible);
  EXPECT_TRUE(g.Visible);
  vt.run([this] { about().cmdGo.Click(); });
  EXPECT_FALSE(about().Visible);
  vt.runFor(1000);
  expectHalted();
}

TEST_F(MenuTest, exitShowsQuitterOverTheWindowForTwoAndAHalfSecondsThenEndsTheProgram) {
  startPlaying();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  chooseAt(t, &frmQuarnix::mnuGameQuit);
  int probes = 0;
  // Three probes at 1, 1000 and 2400 ms, all before the program ends at t + 2500.
  for (uint64_t dt : {1, 1000, 2400}) {
    at(t + dt, [&] {
      ++probes;
      expectQuitterShown();
      EXPECT_TRUE(g.lblCharge.Visible) << "only the charge meter is hidden";
      EXPECT_EQ(g.lblDead.Width.get(), 5775.0f);
      expectHalted();
    });
  }
  // The label covers the eye.
  clickEyeAt(t + 1200);
  bool ranAfterTheEnd = false;
  // Queued 100 ms after the end, so it must never run.
  at(t + 2600, [&] { ranAfterTheEnd = true; });
  vt.runUntil(t + 5000);

  EXPECT_EQ(probes, 3);
  EXPECT_EQ(trumpets(), 0u);
  EXPECT_FALSE(g.blnInvincible);
  ASSERT_TRUE(vt.ended());
  EXPECT_EQ(vt.endedAtMs(), t + 2500);
  EXPECT_FALSE(g.lblDead.Visible);
  EXPECT_FALSE(ranAfterTheEnd);
}

TEST_F(MenuTest, pDuringTheExitMessageResumesPlayBeneathItAndTheProgramStillEnds) {
  startPlaying();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  chooseAt(t, &frmQuarnix::mnuGameQuit);
  // P halfway through the message restarts play while the label stays up.
  pressP(t + 500);
  bool probed = false;
  at(t + 1500, [&] {
    probed = true;
    EXPECT_TRUE(g.blnPlaying);
    EXPECT_EQ(g.tmrMain.Interval, 1);
    expectQuitterShown();
  });
  vt.runUntil(t + 10000);
  EXPECT_TRUE(probed);
  ASSERT_TRUE(vt.ended());
  // A launch waiting inside the exit's last slice may hold it a little.
  EXPECT_GE(vt.endedAtMs(), t + 2500);
  EXPECT_LE(vt.endedAtMs(), t + 2500 + 1100);
}

TEST_F(MenuTest, secondExitDuringTheFirstEndsTheProgramWhenItsOwnWaitReturns) {
  openHalted();
  const uint64_t t = vt.nowMs();
  chooseAt(t, &frmQuarnix::mnuGameQuit);
  uint64_t secondAt = 0;
  // Records when the second choice actually runs; the program must end 2500 ms after it, near t +
  // 3500, so the probe at t + 3000 still sees the message and the marker at t + 3700 never runs.
  at(t + 1000, [&] { secondAt = vt.nowMs(); });
  chooseAt(t + 1000, &frmQuarnix::mnuGameQuit);
  bool probed = false, ranAfterTheEnd = false;
  at(t + 3000, [&] {
    probed = true;
    expectQuitterShown();
  });
  at(t + 3700, [&] { ranAfterTheEnd = true; });
  vt.runUntil(t + 10000);
  EXPECT_TRUE(probed);
  ASSERT_TRUE(vt.ended());
  EXPECT_LT(secondAt, t + 1100);
  EXPECT_EQ(vt.endedAtMs(), secondAt + 2500);
  EXPECT_FALSE(ranAfterTheEnd);
}

TEST_F(MenuTest, exitDuringYouIsDeadEndsTheProgramBeforeTheDeathSequenceFinishes) {
  fatalHit();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  // After a fatal hit, P lets the death sequence go on; its label is up by t + 1000.
  pressP(t);
  bool sawDeath = false;
  at(t + 1000, [&] {
    sawDeath = g.lblDead.Visible && g.lblDead.Caption.get() == "YOU IS DEAD";
  });
  uint64_t exitAt = 0;
  at(t + 1500, [&] { exitAt = vt.nowMs(); });
  // The exit comes in the middle of the death sequence, and its own 2500 ms wait decides when the
  // program ends.
  chooseAt(t + 1500, &frmQuarnix::mnuGameQuit);
  bool probed = false;
  at(t + 2500, [&] {
    probed = true;
    expectQuitterShown();
  });
  vt.runUntil(t + 10000);
  EXPECT_TRUE(sawDeath);
  EXPECT_TRUE(probed);
  ASSERT_TRUE(vt.ended());
  EXPECT_EQ(vt.endedAtMs(), exitAt + 2500);
  // The death sequence never reached its end: the window was not hidden, the title never shown.
  EXPECT_TRUE(g.Visible);
  EXPECT_FALSE(title().Visible);
}

TEST_F(MenuTest, newGameAfterAFatalHitCancelsTheDeathAndTheNextPPlaysTheNewGame) {
  fatalHit();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  chooseAt(t, &frmQuarnix::mnuGameNew);
  // P 100 ms after the new game resumes the new board, not the death.
  pressP(t + 100);
  bool deathShown = false;
  for (uint64_t dt = 200; dt < 1600; dt += 100) {
    // Probes every 100 ms from 200 to 1500 ms; once the label is seen, deathShown stays true.
    at(t + dt, [&] { deathShown = deathShown || g.lblDead.Visible; });
  }
  vt.runUntil(t + 1600);
  EXPECT_FALSE(deathShown);
  EXPECT_FALSE(g.blnDead);
  EXPECT_TRUE(g.Visible);
  EXPECT_FALSE(title().Visible);
  EXPECT_TRUE(g.imgYou.Visible);
  EXPECT_TRUE(g.blnPlaying);
  EXPECT_EQ(g.tmrMain.Interval, 1);
}

TEST_F(MenuTest, eyeArmsOnlyWhileHaltedAndSoundsTheTrumpetOnEveryClick) {
  openHalted();
  frmQuarnix& g = game();
  const uint64_t t = vt.nowMs();
  pressP(t);
  clickEyeAt(t + 200);  // inside the half-second wait of the resume: play already counts as running
  clickEyeAt(t + 1000);
  vt.runUntil(t + 1100);
  // Both clicks fell while play counted as running, so neither armed the eye.
  EXPECT_EQ(trumpets(), 0u);
  EXPECT_FALSE(g.blnInvincible);

  // P halts play again; the clicks at 1300 and 3000 ms each sound the trumpet.
  pressP(t + 1200);
  clickEyeAt(t + 1300);
  clickEyeAt(t + 3000);
  vt.runUntil(t + 5000);
  EXPECT_TRUE(g.blnInvincible);
  EXPECT_EQ(trumpets(), 2u);

  // Armed through a resume and a halt; only a new game disarms.
  pressP(vt.nowMs());
  // Waits past the half-second resume before P halts again.
  vt.runFor(600);
  pressP(vt.nowMs());
  vt.runFor(100);
  EXPECT_TRUE(g.blnInvincible);
  chooseAt(vt.nowMs(), &frmQuarnix::mnuGameNew);
  vt.runFor(100);
  EXPECT_FALSE(g.blnInvincible);
}

TEST_F(MenuTest, eyeAnswersClicksOnlyWithinItsPicture) {
  struct Case {
    float x, y;
    bool hits;
  };
  // Pairs just outside each edge (x 359 and 600, y 239 and 480) miss; the corners (360, 240) and
  // (599, 479) and the centre hit.
  const Case cases[] = {
      {359, 360, false}, {600, 360, false}, {480, 239, false}, {480, 480, false},
      {360, 240, true},  {599, 479, true},  {480, 360, true},
  };
  openHalted();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    // The trumpet count builds up over the loop, so each case checks only what its own click
    // added.
    const size_t before = trumpets();
    vt.run([&] { game().clickAt(c.x, c.y); });
    EXPECT_EQ(trumpets() - before, c.hits ? 1u : 0u);
  }
}

TEST_F(MenuTest, eyeAfterAFatalHitArmsButTheDeathStillFollowsAndItsNewGameDisarms) {
  fatalHit();
  frmQuarnix& g = game();
  // Play is halted after a fatal hit, so the eye arms here.
  vt.run([&] { g.clickAt(480, 360); });
  EXPECT_TRUE(g.blnInvincible);
  EXPECT_EQ(trumpets(), 1u);

  const uint64_t t = vt.nowMs();
  pressP(t);
  bool sawDeath = false;
  at(t + 1500, [&] { sawDeath = g.lblDead.Visible && g.lblDead.Caption.get() == "YOU IS DEAD"; });
  // "YOU IS DEAD" covers the eye.
  clickEyeAt(t + 1600);
  vt.runUntil(t + 5000);
  EXPECT_TRUE(sawDeath);
  // Still one: the death label over the eye swallowed the click at t + 1600.
  EXPECT_EQ(trumpets(), 1u);
  // The end of the death sequence disarms the eye, hides the game window and shows the title.
  EXPECT_FALSE(g.blnInvincible);
  EXPECT_FALSE(g.Visible);
  EXPECT_TRUE(title().Visible);
}
