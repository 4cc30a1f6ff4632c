#pragma once

#include <array>

#include "runtime/form.h"
#include "runtime/program.h"

// The hints box: a verse about the eye.
class frmCryptic : public rt::Form {
 public:
  frmCryptic();
  static frmCryptic& instance() { return rt::instance<frmCryptic>(); }

  rt::CommandButton cmdAbt;
  rt::Label lblDescription;
  std::array<rt::Line, 1> Line1;

  void cmdAbt_Click();
};
