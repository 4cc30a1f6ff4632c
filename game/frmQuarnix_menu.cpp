// The game menu and the eye.

#include "game/frmQuarnix.h"
#include "runtime/services.h"
#include "screens/frmAbout.h"

void frmQuarnix::mnuGame_Click() { HaltPlay(); }

void frmQuarnix::mnuGameNew_Click() { NewGame(); }

void frmQuarnix::mnuGameAbt_Click() {
  HaltPlay();
  frmAbout::instance().Visible = true;
}

void frmQuarnix::mnuGameQuit_Click() {
  progbarCharge.Visible = false;
  ShowMessage("Quitter.");
  Wait(2500);
  lblDead.Visible = false;
  rt::endProgram();
}

// Clicked while play is halted, the eye makes the ship indestructible for the rest of the game.
void frmQuarnix::imgEye_Click() {
  if (blnPlaying) return;
  blnInvincible = true;
  PlayGameSound("trumpet.wav");
}
