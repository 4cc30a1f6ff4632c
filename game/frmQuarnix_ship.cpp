// The ship: keyboard, charge, shot, the main tick and the death sequence.

#include "game/frmQuarnix.h"
#include "screens/frmTitle.h"

namespace {
constexpr int16_t vbKeySpace = 32;
constexpr int16_t vbKeyLeft = 37;
constexpr int16_t vbKeyRight = 39;
constexpr int16_t vbKeyP = 80;
}  // namespace

void frmQuarnix::Form_KeyDown(int16_t KeyCode, int16_t /*Shift*/) {
  // Left and Right set a speed of 150 twips per main tick, but only while playing and not
  // charging.
  if (blnPlaying && !blnCharging) {
    if (KeyCode == vbKeyLeft) {
      intYouSpeed = -150;
      imgYou.Picture = imgShipLeft.Picture;
    } else if (KeyCode == vbKeyRight) {
      intYouSpeed = 150;
      imgYou.Picture = imgShipRight.Picture;
    }
  }
  // DeathSequence sets blnGameOver between its two NewGame calls, so P is ignored during the death
  // message.
  if (!blnGameOver && KeyCode == vbKeyP) {
    if (blnPlaying) {
      for (int n = 0; n < 6; ++n) OpponentTimer(n).Interval = 0;
      HaltPlay();
    } else {
      ResumePlay();
    }
  }
  // A charge starts only when no shot is in flight, and it stops the ship.
  if (blnPlaying && KeyCode == vbKeySpace && !blnShotActive) {
    intYouSpeed = 0;
    imgYou.Picture = imgShipStraight.Picture;
    blnCharging = true;
    tmrCharge.Interval = 1;
    lblLock.Visible = true;
    lblCharge.Caption = "Charging";
  }
}

// Every release stops the ship and cancels the charge; releasing Space with a full charge fires first.
void frmQuarnix::Form_KeyUp(int16_t KeyCode, int16_t /*Shift*/) {
  intYouSpeed = 0;
  imgYou.Picture = imgShipStraight.Picture;
  // A shot is fired only if tmrCharge had marked the charge complete. Its X is imgYou.Left + 360,
  // which is the right edge of the 360-wide ship.
  if (KeyCode == vbKeySpace && blnCharged) {
    lineKill.X2 = imgYou.Left + 360;
    lineKill.X1 = lineKill.X2;
    lineKill.Y1 = 4440;
    lineKill.Y2 = 4320;
    blnShotActive = true;
    lineKill.Visible = true;
  }
  tmrCharge.Interval = 0;
  lblLock.Visible = false;
  blnCharging = false;
  blnCharged = false;
  EmptyChargeMeter();
  lblCharge.Caption = "Ready";
}

void frmQuarnix::tmrCharge_Timer() {
  if (progbarCharge.Value < 100) {
    progbarCharge.Value = progbarCharge.Value + 5;
  } else {
    lblCharge.Caption = "Charged";
    blnCharged = true;
  }
}

void frmQuarnix::tmrMain_Timer() {
  if (intYouSpeed != 0) imgYou.Left = imgYou.Left + intYouSpeed;
  // The ship is clamped to Left 0 to 5040.
  if (imgYou.Left <= 0) {
    imgYou.Left = 0;
  } else if (imgYou.Left >= 5040) {
    imgYou.Left = 5040;
  }

  // The bar is centred on where the boss stood when the tick began.
  shpHealth.Left = imgFiah.Left + imgFiah.Width / 2 - shpHealth.Width / 2;

  imgFiah.Left = imgFiah.Left + intCheezSpeed;
  // The boss is not clamped: it can pass 120 or 4200 by up to one step before its speed reverses.
  // For example, Left 4180 plus 100 gives 4280, and the next tick moves it by -100.
  if (imgFiah.Left <= 120) {
    intCheezSpeed = static_cast<int16_t>(-intCheezSpeed);
  } else if (imgFiah.Left >= 4200) {
    intCheezSpeed = static_cast<int16_t>(-intCheezSpeed);
  }

  if (blnDead) DeathSequence();

  if (!blnDead && blnShotActive) {
    lineKill.Y1 = lineKill.Y1 - 300;
    lineKill.Y2 = lineKill.Y2 - 300;
  }
  // The shot rises 300 per tick from Y1 4440: after 14 ticks it is at 240, and the 15th takes it
  // to -60, where it is reset and hidden.
  if (lineKill.Y1 <= 0) {
    lineKill.Y1 = 15000;
    lineKill.Visible = false;
    blnShotActive = false;
  }
}

// The full-window message covers the whole board; only the charge meter, when shown, lies above it.
void frmQuarnix::ShowMessage(const char* caption) {
  // The layout places lblDead at Left -5280, so only 495 twips of its 5775 width are on the board;
  // moving it to 0,0 spreads it over the whole board.
  lblDead.Top = 0;
  lblDead.Left = 0;
  lblDead.BackStyle = 1;
  lblDead.Visible = true;
  lblDead.Caption = caption;
}

void frmQuarnix::DeathSequence() {
  blnCharged = false;
  HaltPlay();
  // The first NewGame clears the board behind the message; the second, after the wait, clears
  // blnGameOver again before the title returns.
  NewGame();
  blnGameOver = true;
  tmrKills.Interval = 0;
  progbarCharge.Visible = false;
  for (rt::Image& opponent : imgOpponent) opponent.Visible = false;
  ShowMessage("YOU IS DEAD");
  Wait(2500);
  lblDead.Visible = false;
  progbarCharge.Visible = true;
  frmQuarnix::instance().Visible = false;
  frmQuarnix::instance().Enabled = false;
  NewGame();
  frmTitle::instance().Visible = true;
}
