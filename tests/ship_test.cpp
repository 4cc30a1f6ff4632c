// The ship in virtual time: keys, the charge, the shot, the main tick and the death sequence.

#include <ostream>
#include <string>
#include <vector>

#include "support.h"

namespace {
constexpr int16_t kOtherKey = 65;  // A: no role in the game
constexpr uint64_t kTickMs = 16;   // the period of a timer at interval 1 while nothing waits
}  // namespace

// Names each case of a table after its `name`.
struct CaseName {
  // Gives gtest a name for each table row. The names must be unique within a suite and use only
  // letters, digits and underscores.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// Table cases print as their names in failure messages.
template <class Case>
  requires requires(const Case& c) { c.name; }
// gtest calls a PrintTo it finds for a parameter's type. The requirement limits this template to
// case structs with a `name` member, so other types keep gtest's own printing.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Ship : public VirtualTime {
 protected:
  // Starts play with every opponent marked out, so the launcher never launches one and no handler waits:
  // every running timer then ticks every 16 ms.
  void playAlone() {
    startPlaying();
    keepOpponentsHome();
  }
  void keepOpponentsHome() {
    // All six opponents count as already out, so the launcher finds none to launch.
    for (int n = 0; n < 6; ++n) game().OpponentOut(n) = true;
  }

  // Runs until the timer has ticked n more times; only exact while no handler waits.
  void ticks(rt::Timer& timer, int n) {
    // dueMs() is the time of the timer's next tick, and each later tick comes 16 ms after it. For
    // example, with the next tick due at 116 and n = 3, the run stops at 148, after the ticks at
    // 116, 132 and 148.
    ASSERT_TRUE(timer.active());
    vt.runUntil(timer.dueMs() + uint64_t(n - 1) * kTickMs);
  }
  void mainTicks(int n) { ticks(game().tmrMain, n); }
  void chargeTicks(int n) { ticks(game().tmrCharge, n); }

  // Each key goes into its own vt.run, so its handlers finish before the test reads the state.
  void press(int16_t key) { vt.run([this, key] { game().keyDown(key, 0); }); }
  void release(int16_t key) { vt.run([this, key] { game().keyUp(key, 0); }); }
  // Twenty charge ticks of 5 fill the meter to 100, and the twenty-first marks the gun Charged, as
  // chargeShowsChargedOneTickAfterTheMeterIsFull checks.
  void chargeFully() {
    press(vk::Space);
    chargeTicks(21);
  }

  // A speed and picture that no key gives together, so that any change a key makes shows.
  void setMixedShip() {
    game().intYouSpeed = 150;
    game().imgYou.Picture = game().imgShipLeft.Picture;
  }

  // Names the ship's picture by which of the three ship pictures it equals, and "other" for
  // anything else.
  std::string shipPicture() {
    const rt::Picture& shown = game().imgYou.Picture;
    if (shown == game().imgShipStraight.Picture.get()) return "level";
    if (shown == game().imgShipLeft.Picture.get()) return "left";
    if (shown == game().imgShipRight.Picture.get()) return "right";
    return "other";
  }

  // The gun at rest: no charge running, the lock label hidden, the caption "Ready" and the meter
  // empty.
  void expectReady() {
    EXPECT_FALSE(game().blnCharging);
    EXPECT_FALSE(game().blnCharged);
    EXPECT_EQ(game().tmrCharge.Interval, 0);
    EXPECT_FALSE(game().lblLock.Visible);
    EXPECT_EQ(game().lblCharge.Caption.get(), "Ready");
    EXPECT_EQ(game().progbarCharge.Value, 0.0f);
  }

  // A shot is a vertical line, so both ends share x. The line must show and count as in flight.
  void expectShotAt(float x, float y1, float y2) {
    EXPECT_EQ(game().lineKill.X1, x);
    EXPECT_EQ(game().lineKill.X2, x);
    EXPECT_EQ(game().lineKill.Y1, y1);
    EXPECT_EQ(game().lineKill.Y2, y2);
    EXPECT_TRUE(game().lineKill.Visible);
    EXPECT_TRUE(game().blnShotActive);
  }
};

// ---- Key presses ----

struct PressCase {
  // One row: the key pressed, the state set up before it (playing, charging, game over, shot in
  // flight), and the speed, picture, play and charge expected after.
  const char* name;
  int16_t key;
  bool playing, charging, gameOver, shotInFlight;
  int16_t speedAfter;
  const char* pictureAfter;
  bool playingAfter, chargingAfter;
};

class KeyPress : public Ship, public ::testing::WithParamInterface<PressCase> {};

TEST_P(KeyPress, setsSpeedPicturePlayAndCharge) {
  const PressCase& c = GetParam();
  playAlone();
  // Space comes before P because a charge starts only while playing; SpaceWhileHalted shows that a
  // halted Space starts none.
  if (c.charging) press(vk::Space);
  if (!c.playing) press(vk::P);  // P stays down: its release would cancel the charge
  // The flags are set directly, after the keys, so they do not change how the setup keys behave.
  game().blnGameOver = c.gameOver;
  game().blnShotActive = c.shotInFlight;
  // Set last, so any speed or picture change the tested key makes is visible.
  setMixedShip();

  press(c.key);

  EXPECT_EQ(game().intYouSpeed, c.speedAfter);
  EXPECT_EQ(shipPicture(), c.pictureAfter);
  EXPECT_EQ(game().blnPlaying, c.playingAfter);
  EXPECT_EQ(game().imgPlay.Visible, c.playingAfter);
  EXPECT_EQ(game().imgPause.Visible, !c.playingAfter);
  EXPECT_EQ(game().blnCharging, c.chargingAfter);
  EXPECT_EQ(game().tmrCharge.Interval, c.chargingAfter ? 1 : 0);
  EXPECT_EQ(game().lblLock.Visible, c.chargingAfter);
  // The caption is checked only when no charge runs, since a charging gun shows "Charging".
  if (!c.chargingAfter) {
    EXPECT_EQ(game().lblCharge.Caption.get(), "Ready");
  }
}

// Start: the ship at speed 150 with the left-banked picture.
const PressCase kPresses[] = {
    //  name                         key        play  chrg  over  shot   speed  picture  play   chrg
    {"LeftWhilePlaying",             vk::Left,  true, false, false, false, -150, "left",  true,  false},
    {"RightWhilePlaying",            vk::Right, true, false, false, false,  150, "right", true,  false},
    {"LeftAfterGameOver",            vk::Left,  true, false, true,  false, -150, "left",  true,  false},
    {"LeftWhileHalted",              vk::Left,  false, false, false, false, 150, "left",  false, false},
    {"RightWhileHalted",             vk::Right, false, false, false, false, 150, "left",  false, false},
    {"LeftWhileCharging",            vk::Left,  true, true,  false, false,  150, "left",  true,  true},
    {"RightWhileCharging",           vk::Right, true, true,  false, false,  150, "left",  true,  true},
    {"PWhilePlaying",                vk::P,     true, false, false, false,  150, "left",  false, false},
    {"PWhileCharging",               vk::P,     true, true,  false, false,  150, "left",  false, true},
    {"PWhileHalted",                 vk::P,     false, false, false, false, 150, "level", true,  false},
    {"PWhileHaltedAndCharging",      vk::P,     false, true,  false, false, 150, "level", true,  true},
    {"PWhilePlayingAfterGameOver",   vk::P,     true, false, true,  false,  150, "left",  true,  false},
    {"PWhileHaltedAfterGameOver",    vk::P,     false, false, true,  false, 150, "left",  false, false},
    {"SpaceWhilePlaying",            vk::Space, true, false, false, false,    0, "level", true,  true},
    {"SpaceWhileCharging",           vk::Space, true, true,  false, false,    0, "level", true,  true},
    {"SpaceAfterGameOver",           vk::Space, true, false, true,  false,    0, "level", true,  true},
    {"SpaceWhileHalted",             vk::Space, false, false, false, false, 150, "left",  false, false},
    {"SpaceWithShotInFlight",        vk::Space, true, false, false, true,   150, "left",  true,  false},
    {"OtherKeyWhilePlaying",         kOtherKey, true, false, false, false,  150, "left",  true,  false},
    {"OtherKeyWhileHalted",          kOtherKey, false, false, false, false, 150, "left",  false, false},
    {"ShiftWhilePlaying",            vk::Shift, true, false, false, false,  150, "left",  true,  false},
    {"ShiftWhileCharging",           vk::Shift, true, true,  false, false,  150, "left",  true,  true},
};
// From the table: arrows move the ship only while playing and not charging, even after game over.
// Space starts a charge, stops and levels the ship only while playing with no shot in flight. P
// toggles play and levels the ship on a resume, but does nothing after game over. A halt through P
// keeps a charge running. Shift and other keys change nothing.
INSTANTIATE_TEST_SUITE_P(Keys, KeyPress, ::testing::ValuesIn(kPresses), CaseName());

// ---- Key releases ----

enum class Gun { Ready, Charging, Charged };

// One row: the key released, whether play runs, how far the gun has charged, and whether a shot
// must appear.
struct ReleaseCase {
  const char* name;
  int16_t key;
  bool playing;
  Gun gun;
  bool fires;
};

class KeyRelease : public Ship, public ::testing::WithParamInterface<ReleaseCase> {};

// Any key's release stops and levels the ship and resets the gun. Only Space released with a full
// charge fires, whether or not play runs.
TEST_P(KeyRelease, stopsTheShipCancelsTheChargeAndFiresOnlyAFullChargesSpace) {
  const ReleaseCase& c = GetParam();
  playAlone();
  // A known position fixes the shot's x, which is the ship's Left + 360: here 1000 + 360, which is
  // 1360.
  game().imgYou.Left = 1000;
  if (c.gun == Gun::Charging) {
    press(vk::Space);
    // Five ticks put the meter at 25, short of full.
    chargeTicks(5);
  } else if (c.gun == Gun::Charged) {
    chargeFully();
    ASSERT_TRUE(game().blnCharged);
  }
  // P comes after the charge because a halted Space would start no charge.
  if (!c.playing) press(vk::P);
  setMixedShip();

  release(c.key);

  EXPECT_EQ(game().intYouSpeed, 0);
  EXPECT_EQ(shipPicture(), "level");
  expectReady();
  if (c.fires) {
    expectShotAt(1360, 4440, 4320);
  } else {
    EXPECT_FALSE(game().lineKill.Visible);
    EXPECT_FALSE(game().blnShotActive);
  }
}

const ReleaseCase kReleases[] = {
    //  name                           key        play   gun           fires
    {"SpaceWithFullCharge",            vk::Space, true,  Gun::Charged,  true},
    {"SpaceWithFullChargeWhileHalted", vk::Space, false, Gun::Charged,  true},
    {"SpaceBeforeTheChargeIsFull",     vk::Space, true,  Gun::Charging, false},
    {"SpaceWithoutCharge",             vk::Space, true,  Gun::Ready,    false},
    {"LeftWithFullCharge",             vk::Left,  true,  Gun::Charged,  false},
    {"RightWithFullCharge",            vk::Right, true,  Gun::Charged,  false},
    {"PWithFullCharge",                vk::P,     true,  Gun::Charged,  false},
    {"ShiftWithFullCharge",            vk::Shift, true,  Gun::Charged,  false},
    {"OtherKeyWithFullCharge",         kOtherKey, true,  Gun::Charged,  false},
    {"LeftWhileHalted",                vk::Left,  false, Gun::Ready,    false},
    {"ShiftWhileHaltedAndCharging",    vk::Shift, false, Gun::Charging, false},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyRelease, ::testing::ValuesIn(kReleases), CaseName());

// ---- Charge ----

TEST_F(Ship, chargeShowsChargedOneTickAfterTheMeterIsFull) {
  playAlone();
  EXPECT_FALSE(game().lblLock.Visible);
  press(vk::Space);
  EXPECT_TRUE(game().lblLock.Visible);
  EXPECT_EQ(game().lblLock.Caption.get(), "LOCKDOWN");
  EXPECT_EQ(game().lblCharge.Caption.get(), "Charging");

  // Nineteen ticks of 5 reach 95. The twentieth reaches 100 but still shows "Charging". Only the
  // twenty-first shows "Charged", and later ticks hold the meter at 100.
  chargeTicks(19);
  EXPECT_EQ(game().progbarCharge.Value, 95.0f);
  chargeTicks(1);
  EXPECT_EQ(game().progbarCharge.Value, 100.0f);
  EXPECT_EQ(game().lblCharge.Caption.get(), "Charging");
  EXPECT_FALSE(game().blnCharged);
  chargeTicks(1);
  EXPECT_EQ(game().lblCharge.Caption.get(), "Charged");
  EXPECT_TRUE(game().blnCharged);
  chargeTicks(10);
  EXPECT_EQ(game().progbarCharge.Value, 100.0f);
  EXPECT_TRUE(game().blnCharged);
  EXPECT_TRUE(game().lblLock.Visible);
}

// After 20 ticks the meter is full but the gun is not yet Charged, so the release fires nothing.
// The meter staying at 0 for 200 ms shows that the charge timer stopped.
TEST_F(Ship, releaseOnTheTickTheMeterFillsFiresNothing) {
  playAlone();
  press(vk::Space);
  chargeTicks(20);
  ASSERT_EQ(game().progbarCharge.Value, 100.0f);
  release(vk::Space);
  expectReady();
  EXPECT_FALSE(game().lineKill.Visible);
  EXPECT_FALSE(game().blnShotActive);
  vt.runFor(200);
  EXPECT_EQ(game().progbarCharge.Value, 0.0f);
}

// A repeat of the held Space after the charge is full sets the caption back to "Charging" while
// blnCharged stays true. One tick restores "Charged", and the release fires at 2520 + 360, which
// is 2880.
TEST_F(Ship, spaceRepeatAfterChargedShowsChargingUntilTheNextTickAndStillFires) {
  playAlone();
  game().imgYou.Left = 2520;
  chargeFully();
  press(vk::Space);  // auto-repeat of the held bar
  EXPECT_EQ(game().lblCharge.Caption.get(), "Charging");
  EXPECT_TRUE(game().blnCharged);
  chargeTicks(1);
  EXPECT_EQ(game().lblCharge.Caption.get(), "Charged");
  release(vk::Space);
  expectShotAt(2880, 4440, 4320);
}

// Ten ticks give 50. Releasing Left cancels the charge, and the next charge's first tick gives 5,
// not 55.
TEST_F(Ship, anotherKeysReleaseCancelsTheChargeAndTheNextStartsEmpty) {
  playAlone();
  press(vk::Space);
  chargeTicks(10);
  ASSERT_EQ(game().progbarCharge.Value, 50.0f);
  release(vk::Left);
  expectReady();
  vt.runFor(200);
  EXPECT_EQ(game().progbarCharge.Value, 0.0f);

  press(vk::Space);
  chargeTicks(1);
  EXPECT_EQ(game().progbarCharge.Value, 5.0f);
}

// ---- Ship motion ----

// One main tick from a given position and speed: the ship is clamped to its bounds, the boss turns at its
// own, both inclusive, whatever the direction it came from.
enum class Mover { Ship, Boss };

// One row: the ship or the boss, its Left and speed before one main tick, and both after it.
struct MoveCase {
  const char* name;
  Mover mover;
  float left;
  int16_t speed;
  float leftAfter;
  int16_t speedAfter;
};

class OneMainTick : public Ship, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(OneMainTick, movesWithinTheBounds) {
  const MoveCase& c = GetParam();
  playAlone();
  const bool ship = c.mover == Mover::Ship;
  rt::Image& image = ship ? game().imgYou : game().imgFiah;
  int16_t& speed = ship ? game().intYouSpeed : game().intCheezSpeed;
  // Position and speed are set directly, so one tick shows just the move and any clamp or turn.
  image.Left = c.left;
  speed = c.speed;
  mainTicks(1);
  EXPECT_EQ(image.Left, c.leftAfter);
  EXPECT_EQ(speed, c.speedAfter);
}

// The ship is clamped to 0 to 5040, even when standing still beyond a bound. The boss moves first
// and then turns whenever its new Left is at most 120 or at least 4200. So 220 at -100 reaches 120
// and turns to +100, 221 reaches 121 and keeps going, and 20 at +100 reaches 120 and still turns,
// to -100.
const MoveCase kMoves[] = {
    //  name                                   mover        left  speed  after  speed after
    {"ShipPastTheLeftBound",                   Mover::Ship,  120, -150,     0, -150},
    {"ShipPastTheRightBound",                  Mover::Ship, 4920,  150,  5040,  150},
    {"ShipOntoTheLeftBound",                   Mover::Ship,  150, -150,     0, -150},
    {"ShipOntoTheRightBound",                  Mover::Ship, 4890,  150,  5040,  150},
    {"ShipStandingOnTheLeftBound",             Mover::Ship,    0,    0,     0,    0},
    {"ShipStandingOnTheRightBound",            Mover::Ship, 5040,    0,  5040,    0},
    {"ShipStandingBeyondTheLeftBound",         Mover::Ship,  -30,    0,     0,    0},
    {"ShipStandingBeyondTheRightBound",        Mover::Ship, 5070,    0,  5040,    0},
    {"ShipMovingInside",                       Mover::Ship, 1000,  150,  1150,  150},
    {"BossOntoTheLeftBound",                   Mover::Boss,  220, -100,   120,  100},
    {"BossJustInsideTheLeftBound",             Mover::Boss,  221, -100,   121, -100},
    {"BossOntoTheRightBound",                  Mover::Boss, 4100,  100,  4200, -100},
    {"BossJustInsideTheRightBound",            Mover::Boss, 4099,  100,  4199,  100},
    {"BossOntoTheLeftBoundMovingAway",         Mover::Boss,   20,  100,   120, -100},
    {"BossOntoTheRightBoundMovingAway",        Mover::Boss, 4300, -100,  4200,  100},
    {"BossJustInsideTheLeftBoundMovingAway",   Mover::Boss,   21,  100,   121,  100},
    {"BossJustInsideTheRightBoundMovingAway",  Mover::Boss, 4299, -100,  4199, -100},
};
INSTANTIATE_TEST_SUITE_P(Bounds, OneMainTick, ::testing::ValuesIn(kMoves), CaseName());

// One row: the arrow held, the ship's Left after 16 main ticks, and the bound it then stops at.
struct JourneyCase {
  const char* name;
  int16_t key;
  float leftAfter16, bound;
};

class ShipJourney : public Ship, public ::testing::WithParamInterface<JourneyCase> {};

TEST_P(ShipJourney, heldArrowFromTheStartReachesTheBoundOnTheSeventeenthTick) {
  const JourneyCase& c = GetParam();
  playAlone();
  press(c.key);
  mainTicks(16);
  EXPECT_EQ(game().imgYou.Left, c.leftAfter16);
  mainTicks(1);
  EXPECT_EQ(game().imgYou.Left, c.bound);
  mainTicks(1);
  EXPECT_EQ(game().imgYou.Left, c.bound);
}

// The ship starts at Left 2520 and moves 150 a tick. Left: 16 ticks give 2520 - 2400 = 120, and
// the 17th would give -30, clamped to 0. Right: 16 ticks give 4920, and the 17th would give 5070,
// clamped to 5040.
const JourneyCase kJourneys[] = {{"Left", vk::Left, 120, 0}, {"Right", vk::Right, 4920, 5040}};
INSTANTIATE_TEST_SUITE_P(Bounds, ShipJourney, ::testing::ValuesIn(kJourneys), CaseName());

// ---- Boss sweep and health bar ----

TEST_F(Ship, bossTurnsOnItsTwentySecondTickAndFortyTwoTicksLaterWithTheBarTrailingOneStep) {
  playAlone();
  struct Checkpoint {
    int tick;
    float bossLeft;
    int16_t speed;
    float barLeft;  // centred on the boss as it stood before the tick: its Left + 855 - 800
  };
  // The boss starts at 2040 and moves 100 a tick. Tick 21 reaches 4140, and tick 22 reaches 4240
  // and turns. Forty-one ticks down give 140 at tick 63, and tick 64 reaches 40 and turns.
  // Forty-two ticks up reach 4240 at tick 106. The bar trails by one tick: at tick 23 it is 4240 +
  // 55, which is 4295.
  const Checkpoint checkpoints[] = {
      {1, 2140, 100, 2095},   {21, 4140, 100, 4095}, {22, 4240, -100, 4195}, {23, 4140, -100, 4295},
      {63, 140, -100, 295},   {64, 40, 100, 195},    {65, 140, 100, 95},     {106, 4240, -100, 4195},
  };
  // done counts the main ticks run so far, so each checkpoint runs only the ticks up to its own.
  int done = 0;
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE(c.tick);
    mainTicks(c.tick - done);
    done = c.tick;
    EXPECT_EQ(game().imgFiah.Left, c.bossLeft);
    EXPECT_EQ(game().intCheezSpeed, c.speed);
    EXPECT_EQ(game().shpHealth.Left, c.barLeft);
  }
}

TEST_F(Ship, barOfANewGameIsCentredWithAHalfTwip) {
  playAlone();
  // Halts first, so the New Game below is chosen with play stopped.
  press(vk::P);
  vt.run([this] { game().chooseMenuItem(game().mnuGameNew); });
  // The opponents are marked out again after New Game, so the launcher still stays idle and the
  // ticks below stay exact.
  keepOpponentsHome();
  ASSERT_EQ(game().shpHealth.Width, 1575.0f);
  press(vk::P);
  EXPECT_EQ(game().shpHealth.Left, 2040.0f);  // not centred before the first main tick
  mainTicks(1);
  // Half the bar's width of 1575 is 787.5, which leaves the half twip.
  EXPECT_EQ(game().shpHealth.Left, 2107.5f);  // 2040 + 855 - 787.5
  EXPECT_EQ(game().shpHealth.Width, 1600.0f);  // the launcher ticked after the main tick
  mainTicks(1);
  // With the bar now at 1600, the next tick centres it on the boss's 2140: 2140 + 855 - 800, which
  // is 2195.
  EXPECT_EQ(game().shpHealth.Left, 2195.0f);
}

// ---- Shot ----

TEST_F(Ship, shotRises300PerTickAndIsRetiredOnTheFifteenth) {
  playAlone();
  game().imgYou.Left = 0;  // fired at x 360, where the boss never is during the flight
  chargeFully();
  release(vk::Space);
  expectShotAt(360, 4440, 4320);

  // Each main tick lifts both ends of the shot by 300.
  mainTicks(1);
  expectShotAt(360, 4140, 4020);
  // Fourteen ticks lift Y1 from 4440 to 240.
  mainTicks(13);
  expectShotAt(360, 240, 120);
  // While a shot is in flight, a Space repeat starts no charge.
  press(vk::Space);  // a held bar's repeat while the shot is in flight
  EXPECT_FALSE(game().blnCharging);

  mainTicks(1);
  // The fifteenth tick would take Y1 to -60, at or above the top, so the line is retired. Y1 is
  // set to 15000 while Y2 keeps the moved value 240 - 300 - 120, which is -180.
  EXPECT_EQ(game().lineKill.Y1, 15000.0f);
  EXPECT_EQ(game().lineKill.Y2, -180.0f);
  EXPECT_EQ(game().lineKill.X1, 360.0f);
  EXPECT_FALSE(game().lineKill.Visible);
  EXPECT_FALSE(game().blnShotActive);
  // Once the shot is retired, the same repeat starts a charge.
  press(vk::Space);  // the next repeat starts a charge
  EXPECT_TRUE(game().blnCharging);
}

struct RetireCase {
  const char* name;
  float y1;
  bool inFlight;
  float y1After;
  bool shownAfter, inFlightAfter;
};

class ShotRetirement : public Ship, public ::testing::WithParamInterface<RetireCase> {};

// A line not in flight does not move, but it is still retired if its Y1 is at or above 0. A line
// in flight moves 300 first, so 300 ends at 0 and is retired, while 301 ends at 1 and flies on.
TEST_P(ShotRetirement, retiresALineAtOrAboveTheTopWhetherInFlightOrNot) {
  const RetireCase& c = GetParam();
  playAlone();
  game().lineKill.X1 = 360;
  game().lineKill.X2 = 360;
  game().lineKill.Y1 = c.y1;
  game().lineKill.Y2 = c.y1 - 120;
  game().lineKill.Visible = true;
  game().blnShotActive = c.inFlight;
  mainTicks(1);
  EXPECT_EQ(game().lineKill.Y1, c.y1After);
  EXPECT_EQ(game().lineKill.Visible, c.shownAfter);
  EXPECT_EQ(game().blnShotActive, c.inFlightAfter);
}

const RetireCase kRetirements[] = {
    {"StandingAtTheTop", 0, false, 15000, false, false},
    {"StandingAboveTheTop", -60, false, 15000, false, false},
    {"StandingBelowTheTop", 1, false, 1, true, false},
    {"RisingOntoTheTop", 300, true, 15000, false, false},
    {"RisingJustBelowTheTop", 301, true, 1, true, true},
};
INSTANTIATE_TEST_SUITE_P(Top, ShotRetirement, ::testing::ValuesIn(kRetirements), CaseName());

// ---- Halts, resumes and the charge ----

TEST_F(Ship, fullChargeFiredWhileHaltedByAHeldPStandsStillUntilPlayResumes) {
  playAlone();
  game().imgYou.Left = 0;
  chargeFully();
  // P halts play while the charge timer keeps running, so the charge can still be fired.
  press(vk::P);
  chargeTicks(3);  // the charge goes on while halted
  // Releasing Space with a full charge fires even with play halted. The shot then waits at its
  // start until play resumes.
  release(vk::Space);
  expectShotAt(360, 4440, 4320);
  release(vk::P);

  vt.runFor(2000);
  expectShotAt(360, 4440, 4320);
  press(vk::P);  // returns after the half-second wait, before the first main tick
  expectShotAt(360, 4440, 4320);
  // The first main tick after the resumption lifts the shot by 300.
  mainTicks(1);
  expectShotAt(360, 4140, 4020);
}

TEST_F(Ship, releasingPCancelsAChargeThatOutlivedTheHalt) {
  playAlone();
  press(vk::Space);
  chargeTicks(5);
  press(vk::P);
  // The charge started before the halt goes on through it: 5 + 5 ticks give 50.
  chargeTicks(5);
  EXPECT_EQ(game().progbarCharge.Value, 50.0f);
  EXPECT_FALSE(game().blnPlaying);
  // A P release counts as another key's release and cancels the charge, so the later Space release
  // fires nothing.
  release(vk::P);
  expectReady();
  release(vk::Space);
  EXPECT_FALSE(game().lineKill.Visible);
  EXPECT_FALSE(game().blnShotActive);
}

// One row: the times of further P presses during the resumption's half-second wait, and whether
// play runs at the end.
struct ResumeCase {
  const char* name;
  std::vector<uint64_t> laterPresses;  // further P presses, ms after the resuming one
  bool playingAfter;
};

class PDuringResume : public Ship, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(PDuringResume, lastPressDecidesWhetherPlayRuns) {
  const ResumeCase& c = GetParam();
  playAlone();
  press(vk::P);
  const float bossLeft = game().imgFiah.Left;
  // The resuming press comes 10 ms after the halt. Later presses at 60, 200 or 300 ms fall inside
  // its 500 ms wait.
  const uint64_t r = vt.nowMs() + 10;
  keyDown(r, vk::P);
  // An odd number of presses in all leaves play running and an even number leaves it halted. The
  // boss moves only if play ran.
  for (uint64_t later : c.laterPresses) keyDown(r + later, vk::P);
  vt.runUntil(r + 2000);

  EXPECT_EQ(game().blnPlaying, c.playingAfter);
  EXPECT_EQ(game().imgPlay.Visible, c.playingAfter);
  EXPECT_EQ(game().imgPause.Visible, !c.playingAfter);
  EXPECT_EQ(game().tmrMain.Interval, c.playingAfter ? 1 : 0);
  EXPECT_EQ(game().tmrSpinny.Interval, c.playingAfter ? 1 : 0);
  EXPECT_EQ(game().imgFiah.Left != bossLeft, c.playingAfter);
}

const ResumeCase kResumes[] = {
    {"SecondPressHalts", {200}, false},
    {"RepeatHalts", {60}, false},
    {"ThirdPressResumesAgain", {200, 300}, true},
};
INSTANTIATE_TEST_SUITE_P(Nesting, PDuringResume, ::testing::ValuesIn(kResumes), CaseName());

TEST_F(Ship, arrowDuringResumeSetsSpeedButTheEndOfResumeLevelsTheShip) {
  playAlone();
  press(vk::P);
  const uint64_t r = vt.nowMs() + 10;
  keyDown(r, vk::P);
  keyDown(r + 200, vk::Left);
  // Midway through the wait the arrow has already set the speed and picture, but the main timer
  // has not started.
  at(r + 250, [this] {
    EXPECT_EQ(game().intYouSpeed, -150);
    EXPECT_EQ(shipPicture(), "left");
    EXPECT_EQ(game().tmrMain.Interval, 0);
  });
  vt.runUntil(r + 500);
  // When the wait ends, play starts and the ship is levelled, but the speed of -150 stays.
  EXPECT_EQ(game().tmrMain.Interval, 1);
  EXPECT_EQ(shipPicture(), "level");
  EXPECT_EQ(game().intYouSpeed, -150);
  mainTicks(2);
  // Two main ticks at -150 move the ship 300 from its start at 2520.
  EXPECT_EQ(game().imgYou.Left, 2520.0f - 300);
  EXPECT_EQ(shipPicture(), "level");
}

// ---- Death sequence ----

TEST_F(Ship, deathSequenceShowsTheMessageIgnoresPlayKeysAndReturnsToTheTitle) {
  playAlone();
  // Space is held so the charge goes on through the death sequence. P stays down so its release
  // cannot cancel the charge.
  press(vk::Space);  // held through the whole sequence
  press(vk::P);      // halts; P stays down
  // The death is set directly, so the first main tick after the resumption starts the death
  // sequence.
  game().blnDead = true;
  game().imgYou.Visible = false;
  const uint64_t r = vt.nowMs() + 10;
  keyDown(r, vk::P);           // the held P repeats and resumes
  // The 500 ms wait and then one 16 ms tick put the first main tick at r + 516.
  const uint64_t d = r + 516;  // first main tick after the half-second wait

  at(d - 1, [this] {
    EXPECT_TRUE(game().blnDead);
    EXPECT_FALSE(game().lblDead.Visible);
  });
  // Just after that tick, the death message covers the window from its top left corner, the meter
  // and opponents are hidden, play is over, and the ship is back at 2520.
  at(d + 1, [this] {
    const frmQuarnix& g = game();
    EXPECT_TRUE(g.lblDead.Visible);
    EXPECT_EQ(g.lblDead.Left, 0.0f);
    EXPECT_EQ(g.lblDead.Top, 0.0f);
    EXPECT_EQ(g.lblDead.BackStyle, 1);
    EXPECT_EQ(g.lblDead.Caption.get(), "YOU IS DEAD");
    EXPECT_FALSE(g.progbarCharge.Visible);
    for (const rt::Image& opponent : g.imgOpponent) EXPECT_FALSE(opponent.Visible);
    EXPECT_TRUE(g.blnGameOver);
    EXPECT_FALSE(g.blnDead);
    EXPECT_FALSE(g.blnPlaying);
    EXPECT_TRUE(g.imgPause.Visible);
    EXPECT_EQ(g.tmrMain.Interval, 0);
    EXPECT_EQ(g.tmrKills.Interval, 0);
    EXPECT_TRUE(g.imgYou.Visible);
    EXPECT_EQ(g.imgYou.Left, 2520.0f);
    EXPECT_TRUE(g.Visible);
    EXPECT_TRUE(g.Enabled);
    EXPECT_FALSE(title().Visible);
    EXPECT_TRUE(g.lblLock.Visible);  // the held charge's label stays until a release
  });
  // During the death sequence, a P press and its repeat neither resume play nor clear the game
  // over.
  for (uint64_t offset : {150, 250}) {  // a press, then an auto-repeat
    at(d + offset, [this] {
      game().keyDown(vk::P, 0);
      EXPECT_FALSE(game().blnPlaying);
      EXPECT_TRUE(game().imgPause.Visible);
      EXPECT_TRUE(game().blnGameOver);
    });
  }
  // Arrows and Space are ignored as well: the ship stays still and level, and no new charge
  // starts.
  at(d + 350, [this] {
    for (int16_t key : {vk::Left, vk::Right, vk::Space}) game().keyDown(key, 0);
    EXPECT_EQ(game().intYouSpeed, 0);
    EXPECT_EQ(shipPicture(), "level");
    EXPECT_FALSE(game().blnCharging);
  });
  // The hidden meter filled again once per slice of the wait; releasing the bar still fires.
  at(d + 2350, [this] {
    EXPECT_TRUE(game().blnCharged);
    EXPECT_EQ(game().progbarCharge.Value, 100.0f);
    game().keyUp(vk::Space, 0);
    expectShotAt(2880, 4440, 4320);
    expectReady();
  });
  // By d + 3000 the sequence has ended: the message is hidden, the meter shows again, and the
  // title replaces the hidden, disabled game window.
  vt.runUntil(d + 3000);

  const frmQuarnix& g = game();
  EXPECT_FALSE(g.lblDead.Visible);
  EXPECT_EQ(g.lblDead.Left, 0.0f);
  EXPECT_EQ(g.lblDead.BackStyle, 1);
  EXPECT_TRUE(g.progbarCharge.Visible);
  EXPECT_FALSE(g.Visible);
  EXPECT_FALSE(g.Enabled);
  EXPECT_FALSE(g.blnGameOver);
  EXPECT_FALSE(g.blnPlaying);
  EXPECT_EQ(g.tmrMain.Interval, 0);
  EXPECT_FALSE(g.lineKill.Visible);  // the closing new game dropped the shot before it could rise
  EXPECT_FALSE(g.blnShotActive);
  // The shot fired at d + 2350 was dropped at its starting height of 4440, without rising.
  EXPECT_EQ(g.lineKill.Y1, 4440.0f);
  EXPECT_TRUE(title().Visible);
}
