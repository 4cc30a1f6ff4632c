/*
 * Builds the title window and wires its controls. New Game, the P key and About move between
 * windows by setting their visibility, and Exit ends the program. A 100 ms timer copies eight
 * hidden vortex frames, one after another, into the visible vortex image.
 */
#include "screens/frmTitle.h"

#include <string>

#include "game/frmQuarnix.h"
#include "runtime/services.h"
#include "screens/frmAbout.h"

namespace {
constexpr rt::Colour kGreen = 0x0000C000;
// The code of the letter P, as latinKeyCode gives it for that key.
constexpr int16_t vbKeyP = 80;
}  // namespace

frmTitle::frmTitle()
    : Form({.caption = "",
            .clientWidth = 6780,
            .clientHeight = 4245,
            .clientPosition = rt::TwipPoint{4365, 3885},
            .backColor = 0x00000000,
            .picture = "starfield",
            .keyPreview = true,
            .closeEndsProgram = true}) {
  // Layout, in drawing order: the first control is drawn on top.
  //     timer       interval enabled
  timer(tmrSpinny,     100,   true);
  //     button       left   top  width height caption     tab default cancel
  button(cmdAbout,    4320, 3480, 1095, 615, "About",     4,  false,  false);
  // Exit is the cancel button of the window.
  button(cmdExit,     5520, 3480, 1095, 615, "Exit",      3,  false,  true);
  button(cmdPlay,     3120, 3480, 1095, 615, "New Game",  2,  false,  false);
  //     control      left   top  width height visible stretch picture
  image(imgFiah,      5760,    0,  975,  945, true,  true,  "vortex-still");
  // The eight hidden frames lie in two rows of four, 240 twips apart: frame 5 sits at left 2280,
  // top 3840.
  for (int i = 0; i < 8; ++i) {
    image(imgFire[i], 2040 + 240.0f * (i % 4), i < 4 ? 3600 : 3840, 240, 210, false, true, "vortex-" + std::to_string(i));
  }
  //     control      left   top  width height visible caption           fore    back  style font
  label(lblZumbro,     240,  600, 4005,  720, true,  "Zumbra Edition", kGreen, 0,    0, {"System", 29.25f, true});
  // Images added later are drawn below the ones added before them.
  image(imgBoom[0],    600, 1680,  600,  600, true,  true,  "explosion");
  image(imgYou,        600, 2160, 1320,  960, true,  true,  "ship-diagonal");
  image(imgMeteor[4], 5400,  840,  930,  405, true,  true,  "meteor");
  image(imgMeteor[0], 4800,  720,  810,  285, true,  true,  "meteor");
  image(imgMeteor[2], 3120, 1080, 2010, 1005, true,  true,  "meteor");
  image(imgMeteor[3], 2160, 2400, 1770,  885, true,  true,  "meteor");
  image(imgBoom[1],    120, 3120, 1080,  960, true,  true,  "explosion");
  label(lblVexil,      240,  120, 2070,  480, true,  "Kelbrune",       kGreen, 0,    0, {"System", 19.5f, true});
  image(imgBoom[2],   1440, 1200,  840,  840, true,  true,  "explosion");

  // Ties each timer tick and each click to the member that handles it.
  tmrSpinny.Tick = [this] { tmrSpinny_Timer(); };
  cmdPlay.Click = [this] { cmdPlay_Click(); };
  cmdAbout.Click = [this] { cmdAbout_Click(); };
  cmdExit.Click = [this] { cmdExit_Click(); };
}

// Hides the title and about windows, then shows the game window and enables it.
void frmTitle::StartGame() {
  frmTitle::instance().Visible = false;
  frmAbout::instance().Visible = false;
  frmQuarnix::instance().Visible = true;
  frmQuarnix::instance().Enabled = true;
}

void frmTitle::cmdPlay_Click() { StartGame(); }

void frmTitle::cmdAbout_Click() { frmAbout::instance().Visible = true; }

void frmTitle::cmdExit_Click() { rt::endProgram(); }

// Each tick shows the next frame and wraps after frame 7, so frame 0 follows it and a full turn
// takes eight ticks.
void frmTitle::tmrSpinny_Timer() {
  imgFiah.Picture = imgFire[intSpinFrame].Picture;
  intSpinFrame = static_cast<int16_t>(intSpinFrame + 1);
  if (intSpinFrame == 8) intSpinFrame = 0;
}

void frmTitle::Form_KeyUp(int16_t KeyCode, int16_t /*Shift*/) {
  // Starts on the release of P, not its press.
  if (KeyCode == vbKeyP) StartGame();
}
