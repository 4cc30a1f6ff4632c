#include "screens/frmAbout.h"
#include "screens/frmCryptic.h"

namespace {

constexpr rt::Colour kGreen = 0x0000C000;
constexpr rt::Colour kBrightGreen = 0x0000FF00;
constexpr rt::Colour kGrey = 0x00808080;
constexpr rt::Colour kWhite = 0x00FFFFFF;

// Both boxes open at the same place with the same size, so the hints lie over the about box.
rt::FormSettings boxSettings(std::string caption, rt::Colour backColor) {
  return {.caption = std::move(caption),
          .clientWidth = 5730,
          .clientHeight = 3555,
          .clientPosition = rt::TwipPoint{2340, 1935},
          .backColor = backColor,
          .picture = "",
          .keyPreview = false,
          .closeEndsProgram = false};
}

}  // namespace

frmAbout::frmAbout() : Form(boxSettings("About Quarnix", 0x00000000)) {
  // Layout, in drawing order: the first control is drawn on top.
  //     button          left   top  width height caption          tab default cancel
  button(cmdHint,        4440, 3120, 1260, 345, "Cryptic Hints",  5,  true,   true);
  button(cmdGo,          4440, 2640, 1260, 345, "OK",             0,  false,  false);
  //     line              x1    y1    x2    y2  visible colour width
  line(Line1[1],           90, 2445, 5654, 2445, true,  kGrey,  1);
  //     label           left   top  width height visible caption
  label(lblDescription,  1080, 1800, 3885,  690, true,
        "Use the arrow keys to move.  Press and hold space to charge your gun, release to fire.",
        kGreen, 0, 0, {"Terminal", 9});
  label(lblTitle,        1050,  480, 4125,  480, true, "Kelbrune", kGreen, 0, 0, {"Terminal", 24});
  line(Line1[0],          105, 2460, 5654, 2460, true,  kWhite, 2);
  label(lblVersion,      1080, 1080, 3885,  465, true, "Zumbra Edition", kGreen, 0, 0, {"Terminal", 18, false, true});
  label(lblDisclaimer,    255, 2625, 3990,  345, true, "Warning: Do not die.", kGreen, 0, 0, {"Terminal", 12, true});

  cmdGo.Click = [this] { cmdGo_Click(); };
  cmdHint.Click = [this] { cmdHint_Click(); };
}

void frmAbout::cmdGo_Click() { frmAbout::instance().Visible = false; }

void frmAbout::cmdHint_Click() { frmCryptic::instance().Visible = true; }

frmCryptic::frmCryptic() : Form(boxSettings("Cryptic Hints", 0x80000007)) {
  //     button          left   top  width height caption           tab default cancel
  button(cmdAbt,         4245, 3000, 1260, 345, "Return to Abt.",  0,  true,   true);
  //     label           left   top  width height visible caption
  label(lblDescription,   240,  240, 4965, 2370, true,
        "In the twinkling of an eye, the trumpet shall sound, and the dead shall be raised incorruptible, "
        "and we shall be changed.  I Corinthians (XV, 52) ",
        kBrightGreen, 0, 0, {"Terminal", 9});
  //     line              x1    y1    x2    y2  visible colour width
  line(Line1[0],          105, 2460, 5654, 2460, true,  kWhite, 2);

  cmdAbt.Click = [this] { cmdAbt_Click(); };
}

void frmCryptic::cmdAbt_Click() { frmCryptic::instance().Visible = false; }
