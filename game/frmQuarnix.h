#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/form.h"
#include "runtime/program.h"

// The game window: the board on which the whole game is played.
class frmQuarnix : public rt::Form {
 public:
  frmQuarnix();
  static frmQuarnix& instance() { return rt::instance<frmQuarnix>(); }

  // Controls, declared in drawing order (the layout table in frmQuarnix.cpp places them).
  rt::Label lblDead;
  rt::Image imgEye;
  rt::Label lblLock;
  rt::Image imgBlast;
  rt::Line Line2;
  rt::Label lblCharge;
  rt::Shape shpHealth;
  rt::Image imgBoom;
  rt::Line lineKill;
  rt::Image imgShipStraight;
  rt::Image imgShipRight;
  rt::Image imgShipLeft;
  std::array<rt::Image, 8> imgFire;
  std::array<rt::Image, 6> imgOpponent;
  rt::Image imgFiah;
  rt::Shape Shape1;
  rt::Image imgPlay;
  rt::Image imgPause;
  rt::Image imgYou;
  rt::Line Line1;
  rt::ProgressBar progbarCharge;

  rt::Timer tmrMain;
  rt::Timer tmrBigCheez;
  rt::Timer tmrOpp0, tmrOpp1, tmrOpp2, tmrOpp3, tmrOpp4, tmrOpp5;
  rt::Timer tmrKills;
  rt::Timer tmrOtherKill;
  rt::Timer tmrSpinny;
  rt::Timer tmrCharge;

  rt::Menu mnuGame{"Game"};
  rt::MenuItem mnuGameNew{"&New Game"};
  rt::MenuItem mnuGameAbt{"&About"};
  rt::MenuItem mnuGameQuit{"E&xit"};

  // Game state, reset together by NewGame.
  bool blnShotActive = false;
  int16_t intCheezHits = 0;
  bool blnCharging = false;
  bool blnCharged = false;
  int16_t intLaunchOpp = 6;
  int16_t intLaunchDelay = 0;
  bool blnOpp0Out = false, blnOpp1Out = false, blnOpp2Out = false;
  bool blnOpp3Out = false, blnOpp4Out = false, blnOpp5Out = false;
  bool blnDead = false;
  bool blnGameOver = false;
  bool blnInvincible = false;
  bool blnPlaying = false;
  bool blnCheezDead = false;
  int16_t intYouSpeed = 0;
  int16_t intCheezSpeed = 100;
  int16_t intSpinFrame = 0;

  // Play control and waiting.
  void NewGame();
  void HaltPlay();
  void ResumePlay();
  void Wait(int32_t inMilliseconds);

  // Handlers.
  void Form_Load() override;
  void Form_KeyDown(int16_t KeyCode, int16_t Shift) override;
  void Form_KeyUp(int16_t KeyCode, int16_t Shift) override;
  void tmrCharge_Timer();
  void tmrMain_Timer();
  void tmrBigCheez_Timer();
  void tmrOpp0_Timer() { OpponentTick(0); }
  void tmrOpp1_Timer() { OpponentTick(1); }
  void tmrOpp2_Timer() { OpponentTick(2); }
  void tmrOpp3_Timer() { OpponentTick(3); }
  void tmrOpp4_Timer() { OpponentTick(4); }
  void tmrOpp5_Timer() { OpponentTick(5); }
  void tmrKills_Timer();
  void tmrOtherKill_Timer();
  void tmrSpinny_Timer();
  void imgEye_Click();
  void mnuGame_Click();
  void mnuGameNew_Click();
  void mnuGameAbt_Click();
  void mnuGameQuit_Click();

  // Opponent N's timer and in-flight flag.
  rt::Timer& OpponentTimer(int n);
  bool& OpponentOut(int n);

 private:
  void DeathSequence();
  void ShowMessage(const char* caption);
  void OpponentTick(int n);
  void SendOpponentHome(int n);
  void LaunchOpponent(int n);
  void EmptyChargeMeter();
  void PlayGameSound(const char* fileName);

  // Counts NewGame calls, so that a hit can tell whether its game was replaced while it paused.
  uint32_t gameSerial_ = 0;
};
