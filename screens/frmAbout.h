#pragma once

#include <array>

#include "runtime/form.h"
#include "runtime/program.h"

// The about box: the keys of the game, and the way to the hints.
class frmAbout : public rt::Form {
 public:
  frmAbout();
  static frmAbout& instance() { return rt::instance<frmAbout>(); }

  rt::CommandButton cmdHint;
  rt::CommandButton cmdGo;
  std::array<rt::Line, 2> Line1;
  rt::Label lblDescription;
  rt::Label lblTitle;
  rt::Label lblVersion;
  rt::Label lblDisclaimer;

  void cmdGo_Click();
  void cmdHint_Click();
};
