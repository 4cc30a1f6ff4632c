// A million random inputs in virtual time: keys pressed, repeated and released, clicks, the game menu,
// the boxes, the title screen and pauses of every length, with the game's rules checked after each one,
// also while a handler of the game waits. The seed is printed; QUARNIX_SEED replays a run.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "runtime/services.h"
#include "support.h"

namespace {

constexpr uint64_t kDefaultSeed = 0x5eed2024;
constexpr uint64_t kEvents = 1'000'000;
constexpr uint64_t kEventsPerMood = 4000;

uint64_t seedToUse() {
  const char* text = std::getenv("QUARNIX_SEED");
  return text && *text ? std::strtoull(text, nullptr, 0) : kDefaultSeed;
}

// xoshiro256**: cheap enough to draw several numbers for every event.
class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& word : s_) {
      seed += 0x9e3779b97f4a7c15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
  }
  uint64_t next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) * n >> 32); }
  bool chance(uint32_t perMille) { return below(1000) < perMille; }

 private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

// What the player does, as shares of a thousand events. A mood holds for a few thousand events: a
// restless one that halts, opens menus and clicks about, and a steady one that mostly plays, holding
// keys long enough to charge and fire.
struct Mood {
  uint32_t press, repeat, release, eye, click, menu, titleStart, titleKey, boxes;
  uint32_t pShare;  // of the presses, per thousand, that are P
};
constexpr Mood kRestless{90, 60, 90, 3, 6, 6, 15, 10, 12, 200};
constexpr Mood kSteady{40, 120, 12, 4, 1, 0, 20, 5, 2, 20};

constexpr int16_t kKeys[] = {vk::P, vk::Space, vk::Left, vk::Right, vk::Shift, 65 /* A */, 13 /* Enter */};
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

struct Tally {
  uint64_t games = 0, wins = 0, deaths = 0, strikes = 0, hits = 0, eventsInWaits = 0;
};

}  // namespace

class RandomInput : public VirtualTime {
 protected:
  uint64_t seed_ = seedToUse();
  Random random_{seed_};
  const Mood* mood_ = &kRestless;
  uint64_t events_ = 0;
  uint64_t nextAt_ = 0;
  int depth_ = 0;           // events running nested inside one another's handlers
  int resumesWaiting_ = 0;  // P presses in the game still inside their resumption
  bool held_[kKeyCount] = {};
  bool menuOpen_ = false;
  bool failed_ = false;
  frmQuarnix* game_ = nullptr;
  Tally tally_;
  bool wasGameOver_ = false;
  bool wasShown_ = false;
  int16_t lastHits_ = 0;

  void schedule() {
    const uint32_t r = random_.below(1000);
    const uint64_t delta = r < 950 ? random_.below(9) : r < 995 ? random_.below(101) : random_.below(2001);
    nextAt_ = vt.nowMs() + delta;
    vt.at(nextAt_, [this] { event(); });
  }

  // One input. The next one is scheduled first, so that input goes on arriving while this one's handler
  // waits or holds the message box.
  void event() {
    schedule();
    ++events_;
    ++depth_;
    if (depth_ > 1) ++tally_.eventsInWaits;
    check(false, "before the event");
    if (!failed_) act();
    if (!failed_) check(false, "after the event");
    --depth_;
    if (failed_) rt::endProgram();  // unwinds every waiting handler and stops the run
  }

  frmQuarnix* gameIfLoaded() {
    if (!game_ && rt::Program::current().hasForm<frmQuarnix>()) game_ = &game();
    return game_;
  }
  bool gameShown() {
    frmQuarnix* g = gameIfLoaded();
    return g && g->Visible;
  }
  template <class Box>
  Box* shownBox() {
    if (!rt::Program::current().hasForm<Box>()) return nullptr;
    Box& box = rt::instance<Box>();
    return box.Visible ? &box : nullptr;
  }

  // The window that receives the keys: the game window while it shows, else the title screen.
  rt::Form& keyWindow() { return gameShown() ? static_cast<rt::Form&>(*game_) : title(); }

  void pressKey(int key) {
    rt::Form& window = keyWindow();
    const bool resumes = game_ && &window == game_ && kKeys[key] == vk::P;
    resumesWaiting_ += resumes;
    window.keyDown(kKeys[key], 0);
    resumesWaiting_ -= resumes;
  }

  void act() {
    if (vt.messageBoxOpen() && random_.chance(50)) return vt.closeMessageBox();
    if (!gameShown()) menuOpen_ = false;
    if (menuOpen_) return menuChoice();
    if (events_ % kEventsPerMood == 0) mood_ = random_.chance(500) ? &kRestless : &kSteady;

    const Mood& m = *mood_;
    uint32_t r = random_.below(1000);
    auto take = [&r](uint32_t share) {
      if (r < share) return true;
      r -= share;
      return false;
    };
    if (take(m.press)) {
      int key = random_.below(kKeyCount);
      if (random_.below(1000) < m.pShare) key = 0;
      else if (key == 0) key = 1;
      held_[key] = true;  // pressing a held key again is its automatic repeat
      pressKey(key);
    } else if (take(m.repeat)) {
      const int key = random_.below(kKeyCount);
      if (held_[key]) pressKey(key);
    } else if (take(m.release)) {
      const int key = random_.below(kKeyCount);
      if (held_[key]) {
        held_[key] = false;
        keyWindow().keyUp(kKeys[key], 0);
      }
    } else if (take(m.eye)) {
      if (gameShown()) game_->clickAt(480, 360);
    } else if (take(m.click)) {
      if (gameShown()) game_->clickAt(static_cast<float>(random_.below(5760)), static_cast<float>(random_.below(6105)));
    } else if (take(m.menu)) {
      if (gameShown()) {
        menuOpen_ = true;
        game_->openMenu();
      }
    } else if (take(m.titleStart)) {
      if (title().Visible) random_.chance(500) ? title().cmdPlay.click() : title().StartGame();
    } else if (take(m.titleKey)) {
      if (title().Visible) title().keyUp(random_.chance(700) ? vk::P : vk::Space, 0);
    } else if (take(m.boxes)) {
      boxInput();
    } else if (mood_ == &kSteady && gameShown() && !game_->blnPlaying && random_.chance(20)) {
      held_[0] = true;  // a steady player starts play again soon
      pressKey(0);
    }
  }

  void menuChoice() {
    const uint32_t r = random_.below(1000);
    if (r < 400) return;  // the menu stays open a while
    menuOpen_ = false;
    if (r < 600) game_->chooseMenuItem(game_->mnuGameNew);
    else if (r < 750) game_->chooseMenuItem(game_->mnuGameAbt);
  }

  void boxInput() {
    switch (random_.below(6)) {
      case 0: title().cmdAbout.click(); break;
      case 1: if (frmAbout* box = shownBox<frmAbout>()) box->cmdGo.click(); break;
      case 2: if (frmAbout* box = shownBox<frmAbout>()) box->cmdHint.click(); break;
      case 3: if (frmAbout* box = shownBox<frmAbout>()) box->requestClose(); break;
      case 4: if (frmCryptic* box = shownBox<frmCryptic>()) box->cmdAbt.click(); break;
      case 5: if (frmCryptic* box = shownBox<frmCryptic>()) box->requestClose(); break;
    }
  }

  void fail(const char* rule, const char* where) {
    std::ostringstream out;
    out << "broken: " << rule << "\n  " << where << ", event " << events_ << " at " << vt.nowMs()
        << " ms, nesting " << depth_ << "; replay with QUARNIX_SEED=" << seed_;
    if (const frmQuarnix* g = game_) {
      out << "\n  board: playing " << g->blnPlaying << ", play timers " << g->tmrMain.Interval.get() << ", shown "
          << g->Visible.get() << ", hits " << g->intCheezHits << ", dead " << g->blnDead << ", game over "
          << g->blnGameOver << ", health bar " << g->shpHealth.Width.get() << (g->shpHealth.Visible ? "" : " hidden")
          << ", ship at " << g->imgYou.Left.get() << (g->imgYou.Visible ? "" : " hidden") << ", boss at "
          << g->imgFiah.Left.get() << ", meter " << g->progbarCharge.Value.get() << ", box "
          << (vt.messageBoxOpen() ? "open" : "closed");
    }
    ADD_FAILURE() << out.str();
    failed_ = true;
  }

#define RULE(condition)                   \
  do {                                    \
    if (!(condition)) {                   \
      fail(#condition, where);            \
      return;                             \
    }                                     \
  } while (0)

  // The rules that hold between any two events. At the top level no handler is waiting, which adds the
  // rules of a board at rest.
  void check(bool topLevel, const char* where) {
    RULE(title().intSpinFrame >= 0 && title().intSpinFrame <= 7);
    frmQuarnix* loaded = gameIfLoaded();
    if (!loaded) {
      RULE(title().Visible);
      return;
    }
    frmQuarnix& g = *loaded;
    RULE(g.Visible == g.Enabled);
    RULE(g.Visible != title().Visible);

    RULE(g.imgPause.Visible != g.imgPlay.Visible);
    RULE(g.blnPlaying == g.imgPlay.Visible);
    const int32_t play = g.tmrMain.Interval;
    RULE(play == 0 || play == 1);
    RULE(g.tmrBigCheez.Interval == play && g.tmrKills.Interval == play && g.tmrSpinny.Interval == play);
    if (g.blnPlaying) {
      RULE(play == 1 || resumesWaiting_ > 0);  // a resumption holds the play timers for its half second
    } else {
      RULE(play == 0);
      RULE(g.intLaunchOpp == 6 && g.intLaunchDelay == 0);
    }
    for (int n = 0; n < 6; ++n) {
      const rt::Timer& t = g.OpponentTimer(n);
      const bool out = g.OpponentOut(n);
      RULE(t.Enabled == g.blnPlaying);
      RULE(t.Interval == 0 || t.Interval == 1);
      RULE(t.Interval == 0 || out);
      RULE(!g.imgOpponent[n].Visible || out);
      RULE(g.imgOpponent[n].Width == 375 && g.imgOpponent[n].Height == 375);
    }
    RULE(g.tmrOtherKill.Interval == 1 && g.tmrOtherKill.Enabled);
    RULE(g.tmrCharge.Interval == 0 || g.tmrCharge.Interval == 1);
    RULE(g.lblLock.Visible == (g.tmrCharge.Interval == 1));
    RULE(!g.blnCharging || g.tmrCharge.Interval == 1);

    RULE(g.intLaunchOpp >= 0 && g.intLaunchOpp <= 6);
    RULE(g.intLaunchDelay >= 0 && g.intLaunchDelay <= 1000);
    RULE(g.intSpinFrame >= 0 && g.intSpinFrame <= 7);
    RULE(g.intYouSpeed == -150 || g.intYouSpeed == 0 || g.intYouSpeed == 150);
    RULE(g.intCheezSpeed == 100 || g.intCheezSpeed == -100);
    RULE(g.intCheezHits >= 0 && g.intCheezHits <= 4);
    const float meter = g.progbarCharge.Value;
    RULE(meter >= 0 && meter <= 100 && std::fmod(meter, 5.0f) == 0);
    RULE(g.progbarCharge.Min == 0.0f && g.progbarCharge.Max == 100.0f);
    const float bar = g.shpHealth.Width;
    RULE(bar == 1575 || bar == 1600 || bar == 1200 || bar == 800 || bar == 400);

    RULE(g.imgYou.Left >= 0 && g.imgYou.Left <= 5040);
    RULE(g.imgYou.Top == 4800 && g.imgYou.Width == 360 && g.imgYou.Height == 480);
    RULE(g.imgFiah.Top == 720 && g.imgFiah.Width == 1710 && g.imgFiah.Height == 1665);
    RULE(g.imgFiah.Left >= 40 && g.imgFiah.Left <= 4240 && std::fmod(g.imgFiah.Left - 40.0f, 100.0f) == 0);
    RULE(!g.blnGameOver || !g.blnPlaying);
    RULE(!g.blnCheezDead || !g.shpHealth.Visible);
    RULE(!g.blnDead || !g.imgYou.Visible);
    RULE(!g.lineKill.Visible || g.blnShotActive);
    RULE(!g.lblDead.Visible || g.lblDead.Caption.get() == "YOU IS DEAD");

    if (g.intCheezHits > lastHits_) tally_.strikes += g.intCheezHits - lastHits_;
    lastHits_ = g.intCheezHits;
    if (g.blnGameOver && !wasGameOver_) ++tally_.deaths;
    wasGameOver_ = g.blnGameOver;
    if (g.Visible && !wasShown_) ++tally_.games;
    wasShown_ = g.Visible;

    if (!topLevel) return;
    RULE(!vt.messageBoxOpen());
    RULE(!g.blnGameOver && !g.blnCheezDead);
    RULE(g.intCheezHits <= 3);
    RULE(!g.imgBlast.Visible && !g.imgBoom.Visible && !g.lblDead.Visible);
    RULE(!g.blnPlaying || play == 1);
    if (!g.Visible) {
      // Between games the board waits reset and halted.
      RULE(!g.blnPlaying && !g.blnDead && !g.blnInvincible && !g.blnShotActive);
      RULE(g.intCheezHits == 0 && g.intSpinFrame == 0 && g.intYouSpeed == 0 && g.intCheezSpeed == 100);
      RULE(g.imgYou.Visible && g.imgYou.Left == 2520);
      RULE(g.imgFiah.Left == 2040 && g.imgFiah.Picture.get() == g.imgFire[0].Picture.get());
      // 1600 when a launch was still waiting as the game ended: its tick sets the bar's stage after the wait.
      RULE(g.shpHealth.Visible && (g.shpHealth.Width == 1575 || g.shpHealth.Width == 1600));
      for (const rt::Image& opponent : g.imgOpponent) RULE(!opponent.Visible);
    }
  }
#undef RULE
};

TEST_F(RandomInput, millionRandomInputsKeepEveryRuleOfTheGame) {
  std::printf("random input: seed %llu (set QUARNIX_SEED to replay), %llu events\n",
              static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(kEvents));
  std::fflush(stdout);
  vt.run([this] { title().Visible = true; });
  schedule();
  while (events_ < kEvents && !failed_ && !vt.ended()) {
    vt.runUntil(nextAt_);
    if (vt.ended()) break;
    check(true, "at the top level");
  }
  ASSERT_FALSE(vt.ended() && !failed_) << "the program ended, which no chosen input does";

  tally_.wins = vt.messageBoxes().size();
  for (const std::string& path : vt.soundsPlayed()) tally_.hits += path.ends_with("/explosion-02.wav");
  std::printf("random input: %llu events over %.1f virtual hours; %llu games, %llu wins, %llu deaths, "
              "%llu strikes, %llu hits, %llu events inside waiting handlers\n",
              static_cast<unsigned long long>(events_), vt.nowMs() / 3.6e6,
              static_cast<unsigned long long>(tally_.games),
              static_cast<unsigned long long>(tally_.wins), static_cast<unsigned long long>(tally_.deaths),
              static_cast<unsigned long long>(tally_.strikes), static_cast<unsigned long long>(tally_.hits),
              static_cast<unsigned long long>(tally_.eventsInWaits));
  EXPECT_GT(tally_.wins, 0u) << "the run never reached a win";
  EXPECT_GT(tally_.deaths, 0u) << "the run never reached a death";
}
