// Whole games in virtual time, played by a scripted player from the first P to the title screen.

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr uint64_t kPlayerStepMs = 8;

// Where a new game leaves each opponent.
struct Place {
  float left, top;
};
constexpr Place kNewGamePlaces[6] = {
    {2400, 2280}, {1800, 1920}, {3480, 1920}, {2760, 2280}, {3120, 2160}, {2040, 2160},
};

// Launcher draws that repeat one opponent with no delay: pick * 6 names the opponent.
std::vector<float> launchesOf(float pick) {
  std::vector<float> draws;
  for (int i = 0; i < 20000; ++i) draws.insert(draws.end(), {pick, 0.0f});
  return draws;
}

bool isExplosion(const std::string& path) { return path.ends_with("/explosion-02.wav"); }

// A player that looks at the board every few milliseconds and acts on what it sees, also while a
// handler of the game waits. It moves the ship to its post, then charges and fires, one shot at a time,
// releasing a full charge when fireWhen says so. It closes the win's message box after looking at it.
class Player {
 public:
  Player(rt::VirtualDriver& vt, frmQuarnix& game) : vt_(vt), game_(game) {}

  float post = 2520;
  std::function<bool(const frmQuarnix&)> fireWhen = [](const frmQuarnix&) { return true; };
  std::function<void()> onWinBox = [] {};

  void start() { schedule(); }

 private:
  void schedule() { vt_.at(vt_.nowMs() + kPlayerStepMs, [this] { step(); }); }

  void step() {
    if (!game_.Visible) return;  // the game is over
    schedule();
    if (vt_.messageBoxOpen()) {
      onWinBox();
      vt_.closeMessageBox();
      return;
    }
    if (!game_.blnPlaying || game_.tmrMain.Interval == 0) return;
    if (game_.imgYou.Left > post) {
      game_.keyDown(vk::Left, 0);  // held: every step is an automatic repeat
      movingLeft_ = true;
      return;
    }
    if (movingLeft_) {
      game_.keyUp(vk::Left, 0);
      movingLeft_ = false;
    }
    if (!game_.blnCharging && !game_.blnShotActive) {
      game_.keyDown(vk::Space, 0);
    } else if (game_.blnCharged && fireWhen(game_)) {
      game_.keyUp(vk::Space, 0);
    }
  }

  rt::VirtualDriver& vt_;
  frmQuarnix& game_;
  bool movingLeft_ = false;
};

// From the far left the shot runs up x = 360, which the boss covers only near the left end of its sweep:
// fire while it sweeps left from 1040 or nearer, so that it is there when the shot has risen to it.
void shootFromTheFarLeft(Player& player) {
  player.post = 0;
  player.fireWhen = [](const frmQuarnix& g) { return g.intCheezSpeed < 0 && g.imgFiah.Left <= 1100; };
}

}  // namespace

class WholeGame : public VirtualTime {
 protected:
  void pressP() {
    keyDown(vt.nowMs(), vk::P);
    keyUp(vt.nowMs(), vk::P);
  }

  // Runs until the title screen shows again; fails if the game has not ended by the limit.
  void runUntilBackAtTitle(uint64_t limitMs) {
    while (!title().Visible && vt.nowMs() < limitMs) vt.runFor(100);
    ASSERT_TRUE(title().Visible) << "the game has not ended by " << limitMs << " ms";
  }

  // The way every game ends: the game window hidden, disabled, reset and halted behind the title screen.
  void expectFreshHiddenBoardAtTitle() {
    frmQuarnix& g = game();
    EXPECT_TRUE(title().Visible);
    EXPECT_FALSE(g.Visible);
    EXPECT_FALSE(g.Enabled);

    expectFreshGameState(g);

    EXPECT_TRUE(g.imgPause.Visible);
    EXPECT_FALSE(g.imgPlay.Visible);
    for (const rt::Timer* t : {&g.tmrMain, &g.tmrBigCheez, &g.tmrKills, &g.tmrSpinny}) EXPECT_EQ(t->Interval, 0);
    for (int n = 0; n < 6; ++n) {
      EXPECT_FALSE(g.OpponentTimer(n).Enabled) << "opponent " << n;
      EXPECT_FALSE(g.imgOpponent[n].Visible) << "opponent " << n;
      EXPECT_EQ(g.imgOpponent[n].Left, kNewGamePlaces[n].left) << "opponent " << n;
      EXPECT_EQ(g.imgOpponent[n].Top, kNewGamePlaces[n].top) << "opponent " << n;
    }

    EXPECT_TRUE(g.imgYou.Visible);
    EXPECT_EQ(g.imgYou.Left, 2520.0f);
    EXPECT_EQ(g.imgFiah.Left, 2040.0f);
    EXPECT_EQ(g.imgFiah.Top, 720.0f);
    EXPECT_TRUE(g.imgFiah.Picture.get() == g.imgFire[0].Picture.get());
    EXPECT_TRUE(g.shpHealth.Visible);
    EXPECT_EQ(g.shpHealth.Width, 1575.0f);
    EXPECT_EQ(g.shpHealth.Left, 2040.0f);

    EXPECT_FALSE(g.lblDead.Visible);
    EXPECT_EQ(g.lblDead.Caption.get(), "YOU IS DEAD");
    EXPECT_FALSE(g.lineKill.Visible);
    EXPECT_FALSE(g.imgBlast.Visible);
    EXPECT_FALSE(g.imgBoom.Visible);
    EXPECT_TRUE(g.progbarCharge.Visible);
    EXPECT_EQ(g.progbarCharge.Value, 0.0f);
    EXPECT_TRUE(g.lblCharge.Visible);
  }

  // What the player sees when the win's box opens.
  void expectWinScene() {
    const frmQuarnix& g = game();
    ASSERT_EQ(vt.messageBoxes().size(), 1u);
    EXPECT_EQ(vt.messageBoxes()[0].text, "YOU WIN!!!!!");
    EXPECT_EQ(vt.messageBoxes()[0].style, 48);
    EXPECT_EQ(vt.messageBoxes()[0].caption, "Quarnix");
    EXPECT_TRUE(g.Visible);
    EXPECT_EQ(g.intCheezHits, 4);
    EXPECT_TRUE(g.blnCheezDead);
    EXPECT_TRUE(g.imgFiah.Picture.get() == g.imgBoom.Picture.get());
    EXPECT_FALSE(g.shpHealth.Visible);
    for (const rt::Image& opponent : g.imgOpponent) EXPECT_FALSE(opponent.Visible);
    EXPECT_TRUE(g.imgPause.Visible);
    EXPECT_FALSE(g.blnPlaying);
  }

  int explosions() const {
    int count = 0;
    for (const std::string& path : vt.soundsPlayed()) count += isExplosion(path);
    return count;
  }
};

// Opponent 4 always drifts right of its launch under the boss's centre, so it never reaches the far left.
TEST_F(WholeGame, playerWhoStrikesTheBossFourTimesWinsAndReturnsToTitle) {
  vt.scriptRandom(launchesOf(0.7f));
  startPlaying();
  Player player(vt, game());
  shootFromTheFarLeft(player);
  player.onWinBox = [this] { expectWinScene(); };
  player.start();

  runUntilBackAtTitle(60000);
  ASSERT_EQ(vt.messageBoxes().size(), 1u);
  EXPECT_EQ(explosions(), 0);
  expectFreshHiddenBoardAtTitle();
  EXPECT_EQ(game().shpHealth.BackColor, 0x000000FFu) << "the bar keeps the red of the last stage";
}

TEST_F(WholeGame, playerHitByAnOpponentDiesAtTheNextPAndReturnsToTitle) {
  vt.scriptRandom(launchesOf(0.0f));
  startPlaying();
  frmQuarnix& g = game();
  while (!g.blnDead && vt.nowMs() < 60000) vt.runFor(16);
  ASSERT_TRUE(g.blnDead);
  EXPECT_EQ(explosions(), 1);

  // The wreck stands halted, without the ship, until the player presses P.
  vt.runFor(3000);
  EXPECT_TRUE(g.Visible);
  EXPECT_FALSE(g.imgYou.Visible);
  EXPECT_TRUE(g.imgPause.Visible);
  EXPECT_FALSE(g.lblDead.Visible);

  const uint64_t p = vt.nowMs();
  pressP();
  at(p + 600, [&] {
    EXPECT_TRUE(g.lblDead.Visible);
    EXPECT_EQ(g.lblDead.Caption.get(), "YOU IS DEAD");
    EXPECT_EQ(g.lblDead.Left, 0.0f);
    EXPECT_EQ(g.lblDead.Top, 0.0f);
    EXPECT_EQ(g.lblDead.BackStyle, 1);
    EXPECT_FALSE(g.progbarCharge.Visible);
    EXPECT_TRUE(g.blnGameOver);
  });
  keyDown(p + 1000, vk::P);  // ignored while the message shows
  at(p + 2900, [&] {
    EXPECT_TRUE(g.Visible) << "the message shows for 2.5 s";
    EXPECT_FALSE(g.blnPlaying);
  });
  runUntilBackAtTitle(p + 3100);
  expectFreshHiddenBoardAtTitle();
  EXPECT_EQ(g.shpHealth.BackColor, 0x0000FF00u) << "a game without a strike leaves the bar green";
  EXPECT_TRUE(vt.messageBoxes().empty());
}

// The eye armed before the first P: opponents strike the ship at its starting place, yet it stays and
// play goes on. The player holds its first full charge until it has been hit twice, then fires to win.
TEST_F(WholeGame, invinciblePlayerIsHitAndStillWins) {
  vt.scriptRandom(launchesOf(0.0f));
  vt.run([this] { title().StartGame(); });
  frmQuarnix& g = game();
  vt.run([&] { g.clickAt(480, 360); });
  ASSERT_TRUE(g.blnInvincible);
  pressP();
  Player player(vt, g);
  player.fireWhen = [this](const frmQuarnix&) { return explosions() >= 2; };
  player.onWinBox = [&] {
    expectWinScene();
    EXPECT_TRUE(g.imgYou.Visible);
    EXPECT_TRUE(g.blnInvincible);
    EXPECT_GE(explosions(), 2);
  };
  player.start();
  runUntilBackAtTitle(120000);

  ASSERT_EQ(vt.messageBoxes().size(), 1u);
  EXPECT_FALSE(g.blnDead);
  expectFreshHiddenBoardAtTitle();
}

// The road of one game: the title's P opens the halted board, P plays it to its end, the title returns,
// and the next "New Game" shows the board the last game reset, without loading the window again.
TEST_F(WholeGame, oneGameLeadsFromTheTitleScreenBackToIt) {
  vt.run([this] {
    title().Visible = true;
    title().cmdAbout.click();
    about().cmdHint.click();
  });
  EXPECT_FALSE(rt::Program::current().hasForm<frmQuarnix>());

  vt.run([this] { title().keyUp(vk::P, 0); });
  frmQuarnix& g = game();
  EXPECT_FALSE(title().Visible);
  EXPECT_FALSE(about().Visible);
  EXPECT_TRUE(cryptic().Visible);
  EXPECT_TRUE(g.Visible);
  EXPECT_TRUE(g.Enabled);
  EXPECT_TRUE(g.imgPause.Visible);
  EXPECT_EQ(g.shpHealth.Width, 1600.0f);

  vt.runFor(1000);
  EXPECT_EQ(g.imgFiah.Left, 2040.0f) << "nothing moves before P";
  EXPECT_FALSE(g.blnPlaying);

  vt.scriptRandom(launchesOf(0.7f));
  pressP();
  Player player(vt, g);
  shootFromTheFarLeft(player);
  player.start();
  runUntilBackAtTitle(60000);
  EXPECT_FALSE(g.Visible);
  EXPECT_TRUE(cryptic().Visible);

  vt.run([this] { title().cmdPlay.click(); });
  EXPECT_EQ(&game(), &g);
  EXPECT_FALSE(title().Visible);
  EXPECT_TRUE(g.Visible);
  EXPECT_TRUE(g.Enabled);
  EXPECT_TRUE(g.imgPause.Visible);
  EXPECT_EQ(g.shpHealth.Width, 1575.0f) << "a reloaded window would widen the bar to 1600";
  EXPECT_EQ(g.intCheezHits, 0);

  const uint64_t p = vt.nowMs();
  pressP();
  vt.runUntil(p + 600);
  EXPECT_TRUE(g.blnPlaying);
  EXPECT_EQ(g.tmrMain.Interval, 1);
  EXPECT_NE(g.imgFiah.Left, 2040.0f);
}
