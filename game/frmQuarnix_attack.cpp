// The boss's attack: the launcher with the health bar, and the six falling opponents.

#include <cmath>

#include "game/frmQuarnix.h"
#include "runtime/services.h"

namespace {

// The health bar's colour and width for 0 to 3 strikes; each strike takes a quarter.
struct HealthStage {
  rt::Colour colour;
  float width;
};
constexpr HealthStage kHealthStages[4] = {
    {0x0000FF00, 1600},  // green
    {0x0000FFFF, 1200},  // yellow
    {0x000080FF, 800},   // orange
    {0x000000FF, 400},   // red
};

// What tells the six opponents apart: their sideways step per tick and their home Left.
struct OpponentConstants {
  float drift;
  float homeLeft;
};
constexpr OpponentConstants kOpponents[6] = {
    {0, 2400}, {-20, 1800}, {20, 3480}, {0, 2760}, {40, 3120}, {-40, 2040},
};

constexpr float kFallStep = 80;
constexpr float kBottomLimit = 5040;
constexpr float kHomeTop = 2280;
constexpr float kOpponentSize = 375;

}  // namespace

void frmQuarnix::tmrBigCheez_Timer() {
  intLaunchOpp = static_cast<int16_t>(rt::rnd() * 6);
  // Rounded to the nearest integer, halves to the even neighbour.
  intLaunchDelay = static_cast<int16_t>(std::nearbyint(rt::rnd() * 1000.0f));

  if (blnPlaying) {
    const int n = intLaunchOpp;
    if (!OpponentOut(n) && OpponentTimer(n).Enabled) LaunchOpponent(n);
  }

  if (intCheezHits >= 0 && intCheezHits <= 3) {
    shpHealth.BackColor = kHealthStages[intCheezHits].colour;
    shpHealth.Width = kHealthStages[intCheezHits].width;
  }
}

// A halt during the delay does not cancel the launch: the opponent is placed and marked out, but shown
// only if play still runs.
void frmQuarnix::LaunchOpponent(int n) {
  Wait(intLaunchDelay);
  imgOpponent[n].Left = imgFiah.Width / 2 + imgFiah.Left;
  if (blnPlaying) imgOpponent[n].Visible = true;
  OpponentTimer(n).Interval = 1;
  OpponentOut(n) = true;
}

void frmQuarnix::SendOpponentHome(int n) {
  rt::Image& opponent = imgOpponent[n];
  opponent.Left = kOpponents[n].homeLeft;
  opponent.Width = kOpponentSize;
  opponent.Top = kHomeTop;
  opponent.Height = kOpponentSize;
  opponent.Visible = false;
}

void frmQuarnix::OpponentTick(int n) {
  rt::Image& opponent = imgOpponent[n];
  opponent.Top = opponent.Top + kFallStep;
  opponent.Left = opponent.Left + kOpponents[n].drift;
  if (opponent.Top > kBottomLimit) {
    SendOpponentHome(n);
    OpponentTimer(n).Interval = 0;
    OpponentOut(n) = false;
  }

  if (!blnPlaying || !opponent.Visible || !imgYou.Visible) return;
  const bool overlapsVertically =
      opponent.Top + opponent.Height > imgYou.Top && imgYou.Top + imgYou.Height > opponent.Top;
  if (!overlapsVertically) return;
  const bool overlapsHorizontally =
      opponent.Left + opponent.Width > imgYou.Left && imgYou.Left + imgYou.Width > opponent.Left;
  if (!overlapsHorizontally) return;

  // A hit: the opponent vanishes and the explosion covers the ship.
  SendOpponentHome(n);
  if (!blnInvincible) imgYou.Visible = false;
  imgBoom.Height = imgYou.Height;
  imgBoom.Width = imgYou.Width;
  imgBoom.Top = imgYou.Top;
  imgBoom.Left = imgYou.Left;
  imgBoom.Visible = true;
  const uint32_t game = gameSerial_;
  Wait(100);
  if (game != gameSerial_) {
    // The game ended or was replaced during the pause: its hit must not destroy the next game's ship.
    imgBoom.Visible = false;
    return;
  }
  PlayGameSound("explosion-02.wav");
  imgBoom.Visible = false;
  if (!blnInvincible) {
    HaltPlay();
    blnDead = true;
    tmrCharge.Enabled = false;
    EmptyChargeMeter();
  }
}
