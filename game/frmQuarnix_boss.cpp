// The boss: the shot's strike, the win and the spin.

#include "game/frmQuarnix.h"
#include "runtime/services.h"
#include "screens/frmTitle.h"

// A strike needs the shot's tip (X1, Y1) at or above the boss's bottom edge and within its
// horizontal span. For example, with Left 2040 and Width 1710, X1 must lie between 2040 and 3750.
void frmQuarnix::tmrKills_Timer() {
  if (!lineKill.Visible) return;
  if (!(imgFiah.Top + imgFiah.Height >= lineKill.Y1)) return;
  if (!(imgFiah.Left <= lineKill.X1 && lineKill.X1 <= imgFiah.Left + imgFiah.Width)) return;

  imgBlast.Left = lineKill.X1 - imgBlast.Width / 2;
  imgBlast.Top = 2180;
  lineKill.Visible = false;
  lineKill.X1 = 400;
  intCheezHits = static_cast<int16_t>(intCheezHits + 1);
  imgBlast.Visible = true;
  // Other timers keep ticking during this pause; the fourth strike is noticed by tmrOtherKill, not
  // here.
  Wait(200);
  imgBlast.Visible = false;
  imgBlast.Left = 5160;
}

void frmQuarnix::tmrOtherKill_Timer() {
  if (intCheezHits != 4) return;
  tmrSpinny.Interval = 0;
  imgFiah.Picture = imgBoom.Picture;
  shpHealth.Visible = false;
  HaltPlay();
  blnCheezDead = true;
  for (rt::Image& opponent : imgOpponent) opponent.Visible = false;
  tmrBigCheez.Interval = 0;
  Wait(1000);
  rt::msgBox("YOU WIN!!!!!", rt::vbExclamation | rt::vbOKOnly);
  frmQuarnix::instance().Visible = false;
  frmQuarnix::instance().Enabled = false;
  NewGame();
  frmTitle::instance().Visible = true;
}

void frmQuarnix::tmrSpinny_Timer() {
  if (blnCheezDead) return;
  imgFiah.Picture = imgFire[intSpinFrame].Picture;
  intSpinFrame = static_cast<int16_t>(intSpinFrame + 1);
  // The frame index runs 0 to 7 and then wraps, one frame per tick.
  if (intSpinFrame == 8) intSpinFrame = 0;
}
