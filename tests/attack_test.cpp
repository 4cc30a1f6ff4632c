// The boss's attack: the launcher and its health bar, the falling opponents and their strikes on the ship.

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support.h"

namespace {

constexpr float kShipTop = 4800;
constexpr float kHomeTop = 2280;
constexpr std::array<float, 6> kHomeLeft = {2400, 1800, 3480, 2760, 3120, 2040};
constexpr std::array<float, 6> kDrift = {0, -20, 20, 0, 40, -40};

constexpr rt::Colour kGreen = 0x0000FF00, kYellow = 0x0000FFFF, kOrange = 0x000080FF, kRed = 0x000000FF;

// An opponent as a tick of its timer, or of the launcher, left it.
struct OpponentState {
  float top, left;
  bool visible;
  int32_t interval;
  bool out;
  bool operator==(const OpponentState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const OpponentState& s) {
  return os << "{top " << s.top << ", left " << s.left << (s.visible ? ", shown" : ", hidden") << ", interval "
            << s.interval << (s.out ? ", out}" : ", idle}");
}

OpponentState stateOf(frmQuarnix& game, int n) {
  const rt::Image& opponent = game.imgOpponent[n];
  return {opponent.Top, opponent.Left, opponent.Visible, game.OpponentTimer(n).Interval, game.OpponentOut(n)};
}

OpponentState homeState(int n) { return {kHomeTop, kHomeLeft[n], false, 0, false}; }

// Lets a test look in just before and just after each tick of a timer, numbered from 1.
void aroundTicks(rt::Timer& timer, std::function<void(int)> before, std::function<void(int)> after) {
  timer.Tick = [handler = timer.Tick, before = std::move(before), after = std::move(after), count = 0]() mutable {
    ++count;
    if (before) before(count);
    handler();
    if (after) after(count);
  };
}

class Attack : public VirtualTime {
 protected:
  OpponentState stateOf(int n) { return ::stateOf(game(), n); }

  // Play runs with the launcher stopped, so that only the opponents a test places fall.
  void playWithoutLauncher() {
    vt.setSoundLengthMs(1000);
    startPlaying();
    game().tmrBigCheez.Interval = 0;
  }

  void pressP(uint64_t atMs) {
    keyDown(atMs, vk::P);
    keyUp(atMs, vk::P);
  }

  // Sends opponent n on its way from its present Top, as the launcher does.
  void launch(int n, float left) {
    game().imgOpponent[n].Left = left;
    game().imgOpponent[n].Visible = true;
    game().OpponentTimer(n).Interval = 1;
    game().OpponentOut(n) = true;
  }

  // At the given time puts opponent 0 or 3 (neither drifts) just above the ship: its next tick, 16 ms
  // later, overlaps it.
  void dropOnShip(uint64_t atMs, int n) {
    at(atMs, [this, n] {
      game().imgOpponent[n].Top = kShipTop - 80;
      launch(n, game().imgYou.Left);
    });
  }

  // Keeps opponent n's state after each of its ticks in ticks[n].
  void recordTicks(int n) {
    aroundTicks(game().OpponentTimer(n), nullptr, [this, n](int) { ticks[n].push_back(stateOf(n)); });
  }

  // What the first launcher tick left of opponent n, and the column under the boss's centre at its end.
  struct Launch {
    OpponentState placed{};
    float column = 0;
    bool timerEnabled = false;
  };
  void watchFirstLaunch(int n) {
    aroundTicks(game().tmrBigCheez, nullptr, [this, n](int tick) {
      if (tick == 1) firstLaunch = {stateOf(n), game().imgFiah.Left + 855, game().OpponentTimer(n).Enabled};
    });
  }

  std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const std::string& path : vt.soundsPlayed()) names.push_back(path.substr(path.find_last_of('/') + 1));
    return names;
  }

  std::array<std::vector<OpponentState>, 6> ticks;
  Launch firstLaunch;
};

const std::vector<std::string> kOneExplosion = {"explosion-02.wav"};

// Launcher ---------------------------------------------------------------------------------------------

TEST_F(Attack, launcherConvertsItsDrawsAndOnlyDrawsWhileTheDrawnOpponentIsOut) {
  struct Draw {
    float opponentDraw;
    int16_t opponent;
    float delayDraw;
    int16_t delay;
  };
  // The six ticks before these launch every opponent, so each of these ticks finds its opponent out.
  const std::vector<Draw> rows = {
      {0.999f, 5, 0.0625f, 62},  // opponent 5 again, right after the tick that launched it; 62.5 to even
      {0.0f, 0, 0.1875f, 188},   // 187.5 to even
      {0.5f, 3, 0.0f, 0},
      {0.99999994f, 5, 0.9995f, 1000},  // the largest draw; 999.5 in single precision
      {0.1667f, 1, 0.999f, 999},
      {0.3333f, 1, 0.5f, 500},
      {0.8f, 4, 0.0025f, 2},  // 2.5 to even
  };
  for (int n = 0; n < 6; ++n) vt.scriptRandom({(n + 0.5f) / 6, 0.0f});
  for (const Draw& row : rows) vt.scriptRandom({row.opponentDraw, row.delayDraw});
  startPlaying();
  game().imgYou.Left = 0;  // clear of every column the opponents fall down

  struct Seen {
    int16_t opponent, delay;
    bool waited, launched, allOut;
    float barWidth;
  };
  std::vector<Seen> seen;
  uint64_t startMs = 0;
  size_t sleeps = 0;
  std::array<OpponentState, 6> before{};
  aroundTicks(
      game().tmrBigCheez,
      [&](int) {
        startMs = vt.nowMs();
        sleeps = vt.sleeps().size();
        for (int n = 0; n < 6; ++n) before[n] = stateOf(n);
        game().shpHealth.Width = 1;
      },
      [&](int) {
        bool launched = false, allOut = true;
        for (int n = 0; n < 6; ++n) {
          launched = launched || stateOf(n) != before[n];
          allOut = allOut && game().OpponentOut(n);
        }
        seen.push_back({game().intLaunchOpp, game().intLaunchDelay,
                        vt.nowMs() != startMs || vt.sleeps().size() != sleeps, launched, allOut,
                        game().shpHealth.Width});
      });
  vt.runUntil(900);

  ASSERT_GE(seen.size(), 6 + rows.size());
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(seen[n].opponent, n);
    EXPECT_TRUE(seen[n].launched) << "tick " << n + 1;
  }
  EXPECT_TRUE(seen[5].allOut);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Seen& tick = seen[6 + i];
    EXPECT_EQ(tick.opponent, rows[i].opponent);
    EXPECT_EQ(tick.delay, rows[i].delay);
    EXPECT_FALSE(tick.waited);
    EXPECT_FALSE(tick.launched);
    EXPECT_TRUE(tick.allOut);
    EXPECT_EQ(tick.barWidth, 1600);
  }
}

TEST_F(Attack, zeroDelayLaunchPlacesAndShowsTheOpponentWithinTheTickAfterOneDispatch) {
  vt.scriptRandom({0.5f, 0.0f});  // opponent 3, no delay
  startPlaying();
  uint64_t startMs = 0, endMs = 0, dispatches = 0;
  size_t sleeps = 0;
  OpponentState placed{};
  aroundTicks(
      game().tmrBigCheez,
      [&](int tick) {
        if (tick != 1) return;
        startMs = vt.nowMs();
        sleeps = vt.sleeps().size();
        dispatches = vt.program().scheduler().dispatches();
        // The main tick has just run in this dispatch, so the boss stands here until the launch.
        game().imgFiah.Left = 2040;
      },
      [&](int tick) {
        if (tick != 1) return;
        endMs = vt.nowMs();
        sleeps = vt.sleeps().size() - sleeps;
        dispatches = vt.program().scheduler().dispatches() - dispatches;
        placed = stateOf(3);
      });
  vt.runFor(20);

  EXPECT_EQ(placed, (OpponentState{kHomeTop, 2895, true, 1, true}));
  EXPECT_EQ(endMs, startMs);
  EXPECT_EQ(sleeps, 0u);
  EXPECT_EQ(dispatches, 1u);
}

TEST_F(Attack, longLaunchWaitPlacesUnderTheBossWhereItStandsAfterTheWaitAndSetsTheBarLast) {
  vt.scriptRandom({0.5f, 0.9995f});  // opponent 3 after 1000 ms
  startPlaying();
  uint64_t startMs = 0, endMs = 0;
  float bossAtDraw = 0, bossAtLaunch = 0, barMidWait = 0;
  OpponentState midWait{}, placed{};
  aroundTicks(
      game().tmrBigCheez,
      [&](int tick) {
        if (tick != 1) return;
        startMs = vt.nowMs();
        bossAtDraw = game().imgFiah.Left;
        at(startMs + 500, [&] {
          midWait = stateOf(3);
          barMidWait = game().shpHealth.Width;
          game().intCheezHits = 1;  // a strike counted during the wait
        });
      },
      [&](int tick) {
        if (tick != 1) return;
        endMs = vt.nowMs();
        bossAtLaunch = game().imgFiah.Left;
        placed = stateOf(3);
        EXPECT_EQ(game().shpHealth.BackColor.get(), kYellow);
        EXPECT_EQ(game().shpHealth.Width, 1200);
      });
  vt.runFor(1100);

  EXPECT_GE(endMs - startMs, 1000u);
  EXPECT_EQ(midWait, (OpponentState{kHomeTop, kHomeLeft[3], false, 0, false}));
  EXPECT_NE(barMidWait, 1200);
  EXPECT_NE(bossAtLaunch, bossAtDraw);
  EXPECT_EQ(placed, (OpponentState{kHomeTop, bossAtLaunch + 855, true, 1, true}));
}

TEST_F(Attack, haltDuringALaunchWaitLeavesTheOpponentHiddenToFallHarmlesslyAfterTheNextP) {
  vt.setSoundLengthMs(1000);
  vt.scriptRandom({0.0f, 0.5f});                   // opponent 0 after 500 ms: the tick at 516 waits until 1016
  vt.scriptRandom(std::vector<float>(120, 0.0f));  // then opponent 0 at once, on every tick
  startPlaying();
  pressP(700);
  watchFirstLaunch(0);
  at(1100, [this] { game().imgYou.Left = game().imgOpponent[0].Left; });  // the ship waits in its column
  pressP(1200);
  bool home = false, shownBeforeHome = false;
  aroundTicks(game().tmrOpp0, nullptr, [&](int) {
    if (home) return;
    shownBeforeHome = shownBeforeHome || game().imgOpponent[0].Visible;
    home = !game().blnOpp0Out;
    if (home) game().imgYou.Left = 0;  // clear of the next launch
  });
  vt.runUntil(2400);

  EXPECT_EQ(firstLaunch.placed, (OpponentState{kHomeTop, firstLaunch.column, false, 1, true}));
  EXPECT_FALSE(firstLaunch.timerEnabled);
  EXPECT_TRUE(home);
  EXPECT_FALSE(shownBeforeHome);
  EXPECT_TRUE(vt.soundsPlayed().empty());
  EXPECT_FALSE(game().blnDead);
  EXPECT_TRUE(game().imgOpponent[0].Visible) << "launched again once home";
  EXPECT_TRUE(game().blnOpp0Out);
}

TEST_F(Attack, haltAndResumeWithinALaunchWaitShowTheOpponentAsUsual) {
  vt.scriptRandom({0.0f, 0.9995f});  // opponent 0 after 1000 ms, from 516
  startPlaying();
  pressP(700);
  pressP(800);
  watchFirstLaunch(0);
  vt.runUntil(1520);

  EXPECT_EQ(firstLaunch.placed, (OpponentState{kHomeTop, firstLaunch.column, true, 1, true}));
  EXPECT_TRUE(firstLaunch.timerEnabled);
}

TEST_F(Attack, everyLauncherTickGivesTheHealthBarTheStageOfTheStrikesSoFar) {
  constexpr rt::Colour kUntouchedColour = 0x00123456;
  constexpr float kUntouchedWidth = 1234;
  struct Stage {
    int16_t hits;
    rt::Colour colour;
    float width;
  };
  const std::vector<Stage> rows = {
      {0, kGreen, 1600}, {1, kYellow, 1200}, {2, kOrange, 800}, {3, kRed, 400}, {4, kUntouchedColour, kUntouchedWidth},
  };
  // Opponent 0 at once, then drawn again on every tick while it is out: no tick waits.
  vt.scriptRandom(std::vector<float>(2 * (rows.size() + 1), 0.0f));
  startPlaying();
  std::vector<Stage> seen;
  aroundTicks(
      game().tmrBigCheez,
      [&](int tick) {
        if (tick < 2 || tick > int(rows.size()) + 1) return;
        game().intCheezHits = rows[tick - 2].hits;
        game().shpHealth.BackColor = kUntouchedColour;
        game().shpHealth.Width = kUntouchedWidth;
      },
      [&](int tick) {
        if (tick < 2 || tick > int(rows.size()) + 1) return;
        seen.push_back({game().intCheezHits, game().shpHealth.BackColor, game().shpHealth.Width});
        game().intCheezHits = 0;  // a fourth strike left standing would win the game
      });
  vt.runFor(16 * (rows.size() + 1) + 8);

  ASSERT_EQ(seen.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("strikes " + std::to_string(rows[i].hits));
    EXPECT_EQ(seen[i].colour, rows[i].colour);
    EXPECT_EQ(seen[i].width, rows[i].width);
  }
}

TEST(LauncherDraws, twoFreshProgramsDrawTheSameNumbersWhateverHappensInBetween) {
  // The first forty draws of a fresh program; with moveShip the player holds Right all along.
  auto firstDraws = [](bool moveShip) {
    rt::VirtualDriver vt;
    vt.setSoundLengthMs(1000);
    vt.run([] { frmTitle::instance().StartGame(); });
    frmQuarnix& game = frmQuarnix::instance();
    game.blnInvincible = true;  // no hit halts play, so the launcher goes on ticking
    std::vector<std::pair<int16_t, int16_t>> draws;
    aroundTicks(game.tmrBigCheez, nullptr, [&](int) { draws.emplace_back(game.intLaunchOpp, game.intLaunchDelay); });
    vt.at(0, [&] { game.keyDown(vk::P, 0); });
    if (moveShip) vt.at(0, [&] { game.keyDown(vk::Right, 0); });
    while (draws.size() < 40 && vt.nowMs() < 120000) vt.runFor(1000);
    draws.resize(40);
    return draws;
  };
  const auto first = firstDraws(false);
  const auto second = firstDraws(true);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.front(), first.back());
}

// Opponents --------------------------------------------------------------------------------------------

TEST_F(Attack, opponentsFallEightyATickDriftAndGoHomeOnTheTickThatPassesTheBottom) {
  struct Fall {
    float startTop;
    size_t homeTick;
  };
  // The first fall starts from the Top that NewGame gave each opponent; every later one from 2280.
  const std::array<Fall, 6> firstFall = {{{2280, 35}, {1920, 40}, {1920, 40}, {2280, 35}, {2160, 37}, {2160, 37}}};
  const Fall laterFall = {2280, 35};
  constexpr float kLaunchLeft = 2000;
  playWithoutLauncher();
  game().imgYou.Left = 5000;  // clear of every column
  for (int n = 0; n < 6; ++n) recordTicks(n);

  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < 6; ++n) ticks[n].clear();
    for (int n = 0; n < 6; ++n) launch(n, kLaunchLeft);
    vt.runFor(1000);
    for (int n = 0; n < 6; ++n) {
      SCOPED_TRACE("round " + std::to_string(round) + ", opponent " + std::to_string(n));
      const Fall fall = round == 0 ? firstFall[n] : laterFall;
      ASSERT_EQ(ticks[n].size(), fall.homeTick) << "no tick after the one that sends it home";
      for (size_t k = 1; k < fall.homeTick; ++k) {
        EXPECT_EQ(ticks[n][k - 1], (OpponentState{fall.startTop + 80 * k, kLaunchLeft + kDrift[n] * k, true, 1, true}))
            << "tick " << k;
      }
      EXPECT_LE(ticks[n][fall.homeTick - 2].top, 5040) << "shown on its last tick before home";
      EXPECT_EQ(ticks[n].back(), homeState(n));
      EXPECT_EQ(game().imgOpponent[n].Width, 375);
      EXPECT_EQ(game().imgOpponent[n].Height, 375);
      EXPECT_TRUE(game().OpponentTimer(n).Enabled);
    }
  }
}

struct Edge {
  const char* name;
  float leftFromShip;
  float topAfterTick;
  bool strikes;
};

void PrintTo(const Edge& edge, std::ostream* os) { *os << edge.name; }

class CollisionEdge : public Attack, public ::testing::WithParamInterface<Edge> {};

// The ship stands at Left S, Top 4800, 360 x 480; opponent 0 is 375 x 375.
TEST_P(CollisionEdge, opponentStrikesOnlyWhenItsBoxStrictlyOverlapsTheShips) {
  const Edge edge = GetParam();
  playWithoutLauncher();
  game().imgOpponent[0].Top = edge.topAfterTick - 80;
  launch(0, game().imgYou.Left + edge.leftFromShip);
  bool struck = false;
  OpponentState afterTick{};
  aroundTicks(game().tmrOpp0, nullptr, [&](int tick) {
    if (tick != 1) return;
    struck = game().blnDead;
    afterTick = stateOf(0);
    game().tmrOpp0.Interval = 0;  // the case is this one tick
  });
  vt.runFor(3000);

  EXPECT_EQ(struck, edge.strikes);
  EXPECT_EQ(game().imgYou.Visible, !edge.strikes);
  EXPECT_EQ(vt.soundsPlayed().size(), edge.strikes ? 1u : 0u);
  if (edge.topAfterTick > 5040) {
    EXPECT_EQ(afterTick, homeState(0));
  }
}

INSTANTIATE_TEST_SUITE_P(Attack, CollisionEdge,
                         ::testing::Values(Edge{"touchingFromTheLeft", -375, 4600, false},
                                           Edge{"justInsideOnTheLeft", -374.5f, 4600, true},
                                           Edge{"touchingFromTheRight", 360, 4600, false},
                                           Edge{"justInsideOnTheRight", 359.5f, 4600, true},
                                           Edge{"bottomOnTheShipsTop", 0, 4425, false},
                                           Edge{"bottomJustBelowTheShipsTop", 0, 4425.5f, true},
                                           Edge{"atTheBottomLimit", 0, 5040, true},
                                           Edge{"pastTheBottomLimitGoesHomeFirst", 0, 5080, false}),
                         [](const ::testing::TestParamInfo<Edge>& info) { return std::string(info.param.name); });

TEST_F(Attack, fatalHitExplodesOverTheShipThenHaltsPlayAndMarksItDestroyed) {
  playWithoutLauncher();
  keyDown(vt.nowMs(), vk::Space);  // a full charge is held when the hit comes
  dropOnShip(1000, 0);             // strikes at 1016 and pauses until 1116
  at(1050, [this] {
    EXPECT_TRUE(game().blnCharged);
    EXPECT_FALSE(game().imgYou.Visible);
    const rt::Image& boom = game().imgBoom;
    EXPECT_TRUE(boom.Visible);
    EXPECT_EQ((std::array<float, 4>{boom.Left, boom.Top, boom.Width, boom.Height}),
              (std::array<float, 4>{game().imgYou.Left, 4800, 360, 480}));
    EXPECT_EQ(stateOf(0), (OpponentState{kHomeTop, kHomeLeft[0], false, 1, true}));
    EXPECT_TRUE(vt.soundsPlayed().empty());
    EXPECT_TRUE(game().blnPlaying);
    EXPECT_FALSE(game().blnDead);
  });
  vt.runUntil(2500);

  EXPECT_EQ(soundNames(), kOneExplosion);
  EXPECT_TRUE(vt.soundsPlayed()[0].ends_with("/sounds/explosion-02.wav"));
  EXPECT_FALSE(game().imgBoom.Visible);
  EXPECT_FALSE(game().imgYou.Visible);
  EXPECT_FALSE(game().blnPlaying);
  EXPECT_TRUE(game().imgPause.Visible);
  EXPECT_EQ(game().tmrMain.Interval, 0);
  EXPECT_TRUE(game().blnDead);
  EXPECT_FALSE(game().tmrCharge.Enabled);
  EXPECT_EQ(game().progbarCharge.Value, 0);
  EXPECT_TRUE(game().blnCharging);
  EXPECT_TRUE(game().blnCharged);
  EXPECT_EQ(stateOf(0), (OpponentState{kHomeTop, kHomeLeft[0], false, 0, true})) << "stranded";
}

TEST_F(Attack, invincibilityArmedDuringAHitsPauseSparesTheHiddenShip) {
  playWithoutLauncher();
  dropOnShip(1000, 0);  // strikes at 1016 and pauses until 1116
  pressP(1030);
  at(1040, [this] { game().clickAt(480, 360); });  // the eye, while halted
  vt.runUntil(3500);

  EXPECT_TRUE(game().blnInvincible);
  EXPECT_EQ(soundNames(), (std::vector<std::string>{"trumpet.wav", "explosion-02.wav"}));
  EXPECT_FALSE(game().imgBoom.Visible);
  EXPECT_FALSE(game().imgYou.Visible) << "hidden before the pause, and left so";
  EXPECT_FALSE(game().blnDead);
  EXPECT_TRUE(game().tmrCharge.Enabled);
}

// Opponent 0 strikes the invincible ship on its tick at 1016; the hit ends at 2116, after its pause and sound.
class InvincibleHit : public Attack {
 protected:
  void SetUp() override {
    playWithoutLauncher();
    game().blnInvincible = true;
    dropOnShip(1000, 0);
    recordTicks(0);
  }
};

TEST_F(InvincibleHit, explodesButPlayGoesOnAndTheOpponentFallsHiddenUntilItsThirtyFifthTick) {
  vt.runUntil(4000);

  EXPECT_EQ(soundNames(), kOneExplosion);
  EXPECT_FALSE(game().imgBoom.Visible);
  EXPECT_TRUE(game().imgYou.Visible);
  EXPECT_TRUE(game().blnPlaying);
  EXPECT_FALSE(game().blnDead);
  EXPECT_TRUE(game().tmrCharge.Enabled);
  const auto& after = ticks[0];
  ASSERT_EQ(after.size(), 36u) << "the striking tick and 35 more";
  for (size_t k = 0; k < 35; ++k) {
    EXPECT_EQ(after[k], (OpponentState{kHomeTop + 80 * k, kHomeLeft[0], false, 1, true})) << k << " ticks after";
  }
  EXPECT_EQ(after.back(), homeState(0)) << "free again";
}

TEST_F(InvincibleHit, haltWhileTheOpponentFallsHiddenStrandsItUntilNewGame) {
  pressP(2300);
  pressP(2400);
  vt.scriptRandom(std::vector<float>(200, 0.0f));  // from the resume on, the launcher draws opponent 0 at once
  vt.runUntil(2400);
  const size_t ticksAtHalt = ticks[0].size();
  const OpponentState stranded = stateOf(0);
  vt.runUntil(3400);

  EXPECT_EQ(stranded, (OpponentState{ticks[0].back().top, kHomeLeft[0], false, 0, true}));
  EXPECT_GT(stranded.top, kHomeTop);
  EXPECT_EQ(ticks[0].size(), ticksAtHalt) << "not restarted by the resume";
  EXPECT_EQ(game().tmrBigCheez.Interval, 1);
  EXPECT_EQ(game().intLaunchOpp, 0) << "drawn again and again";
  EXPECT_EQ(stateOf(0), stranded);

  at(3400, [this] {
    game().openMenu();
    game().chooseMenuItem(game().mnuGameNew);
  });
  pressP(3500);
  vt.runUntil(4100);
  EXPECT_TRUE(game().imgOpponent[0].Visible) << "launched in the new game";
  EXPECT_TRUE(game().blnOpp0Out);
}

struct SecondStrike {
  const char* name;
  bool invincible;
};

void PrintTo(const SecondStrike& strike, std::ostream* os) { *os << strike.name; }

class SecondOpponentInAHitsPause : public Attack, public ::testing::WithParamInterface<SecondStrike> {};

// Opponent 0 strikes at 1016; opponent 3 reaches the ship on its tick at 1046, inside that hit's pause.
TEST_P(SecondOpponentInAHitsPause, strikesAgainOnlyWhileTheShipStaysShown) {
  const bool invincible = GetParam().invincible;
  playWithoutLauncher();
  game().blnInvincible = invincible;
  dropOnShip(1000, 0);
  dropOnShip(1026, 3);
  at(1080, [&] {
    EXPECT_TRUE(game().imgBoom.Visible);
    EXPECT_TRUE(vt.soundsPlayed().empty());
    EXPECT_EQ(game().imgOpponent[3].Visible, !invincible);
  });
  std::vector<std::string> sounds;
  bool boomShown = true, shipShown = false, playing = false, dead = false;
  aroundTicks(game().tmrOpp0, nullptr, [&](int tick) {
    if (tick != 1) return;
    sounds = soundNames();
    boomShown = game().imgBoom.Visible;
    shipShown = game().imgYou.Visible;
    playing = game().blnPlaying;
    dead = game().blnDead;
  });
  vt.runUntil(3500);

  const std::vector<std::string> expectedSounds(invincible ? 2 : 1, "explosion-02.wav");
  EXPECT_EQ(sounds, expectedSounds);
  EXPECT_FALSE(boomShown);
  EXPECT_EQ(shipShown, invincible);
  EXPECT_EQ(playing, invincible);
  EXPECT_EQ(dead, !invincible);
  if (!invincible) {
    EXPECT_TRUE(game().imgOpponent[3].Visible) << "fell on through the hidden ship";
    EXPECT_GT(game().imgOpponent[3].Top, kShipTop);
  }
}

INSTANTIATE_TEST_SUITE_P(Attack, SecondOpponentInAHitsPause,
                         ::testing::Values(SecondStrike{"nestedHitUnderTheInvincibility", true},
                                           SecondStrike{"passesTheShipHiddenByAFatalHit", false}),
                         [](const ::testing::TestParamInfo<SecondStrike>& info) { return std::string(info.param.name); });

TEST_F(Attack, hitDuringTheResumeWaitKeepsPlayHaltedAndTheDeathFollowsTheNextP) {
  vt.setSoundLengthMs(1000);
  vt.run([this] { title().StartGame(); });
  // Opponent 0 halted in mid-fall above the ship: its third tick after P, inside the resume wait, overlaps it.
  game().imgOpponent[0].Top = 4200;
  game().imgOpponent[0].Left = game().imgYou.Left;
  game().imgOpponent[0].Visible = true;
  game().blnOpp0Out = true;
  pressP(100);
  vt.runUntil(2000);

  EXPECT_EQ(soundNames(), kOneExplosion);
  EXPECT_TRUE(game().blnDead);
  EXPECT_FALSE(game().blnPlaying);
  EXPECT_TRUE(game().imgPause.Visible);
  EXPECT_EQ(game().tmrMain.Interval, 0);
  EXPECT_EQ(game().imgFiah.Left, 2040) << "the main tick never ran";
  EXPECT_FALSE(game().lblDead.Visible);

  pressP(2000);
  at(3000, [this] {
    EXPECT_TRUE(game().lblDead.Visible);
    EXPECT_EQ(game().lblDead.Caption.get(), "YOU IS DEAD");
  });
  vt.runUntil(6000);
  EXPECT_FALSE(game().Visible);
  EXPECT_TRUE(title().Visible);
}

TEST_F(Attack, hitPendingWhenANewGameIsChosenLeavesTheNewGameAlone) {
  playWithoutLauncher();
  dropOnShip(1000, 0);  // strikes at 1016 and pauses until 1116
  at(1050, [this] {
    game().openMenu();
    game().chooseMenuItem(game().mnuGameNew);
  });
  vt.runUntil(2000);

  EXPECT_TRUE(vt.soundsPlayed().empty());
  EXPECT_FALSE(game().imgBoom.Visible);
  EXPECT_TRUE(game().imgYou.Visible);
  EXPECT_FALSE(game().blnDead);
  EXPECT_TRUE(game().tmrCharge.Enabled);
  EXPECT_FALSE(game().blnPlaying);

  pressP(2000);
  vt.runUntil(2600);  // the main tick runs from 2516
  EXPECT_TRUE(game().blnPlaying);
  EXPECT_FALSE(game().lblDead.Visible);
  EXPECT_TRUE(game().Visible);
}

}  // namespace
