#pragma once

#include <array>
#include <cstdint>

#include "runtime/form.h"
#include "runtime/program.h"

// The title screen: the window the program opens with and every game returns to.
class frmTitle : public rt::Form {
 public:
  frmTitle();
  static frmTitle& instance() { return rt::instance<frmTitle>(); }

  rt::Timer tmrSpinny;
  rt::CommandButton cmdAbout;
  rt::CommandButton cmdExit;
  rt::CommandButton cmdPlay;
  rt::Image imgFiah;
  std::array<rt::Image, 8> imgFire;
  rt::Label lblZumbro;
  std::array<rt::Image, 3> imgBoom;
  rt::Image imgYou;
  std::array<rt::Image, 5> imgMeteor;  // elements 0, 2, 3 and 4; there is no element 1
  rt::Label lblVexil;

  int16_t intSpinFrame = 0;

  void StartGame();
  void cmdPlay_Click();
  void cmdAbout_Click();
  void cmdExit_Click();
  void tmrSpinny_Timer();
  void Form_KeyUp(int16_t KeyCode, int16_t Shift) override;
};
