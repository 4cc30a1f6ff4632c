/*
 * Builds the game window and moves its shared state between a fresh board, halted play and running
 * play. The constructor lays out the controls, timers and menu and binds each timer and click to
 * its handler. NewGame resets every control and game field and ends in HaltPlay. HaltPlay sets the
 * play timers' Interval to 0 and shows the pause icon; ResumePlay sets them back to 1, the
 * opponents' at once and the rest only after a half-second Wait. Wait handles events while it
 * sleeps, so any handler, including one that halts or starts a new game, can run inside it, and
 * callers check the state again afterwards.
 */
#include "game/frmQuarnix.h"

#include "game/modSound.h"
#include "runtime/services.h"

namespace {

constexpr rt::Colour kGreen = 0x0000FF00;
constexpr rt::Colour kDarkGreen = 0x0000C000;
constexpr rt::Colour kRed = 0x000000FF;
constexpr rt::Colour kMenuText = 0x80000007;
constexpr rt::Colour kWindowText = 0x80000008;

// Where NewGame puts each opponent; the Left is also its home, where its timer returns it.
struct OpponentStart {
  float left, top;
};
constexpr OpponentStart kOpponentStart[6] = {
    {2400, 2280}, {1800, 1920}, {3480, 1920}, {2760, 2280}, {3120, 2160}, {2040, 2160},
};

}  // namespace

frmQuarnix::frmQuarnix()
    : Form({.caption = "Kelbrune",
            .clientWidth = 5760,
            .clientHeight = 6105,
            .backColor = 0x00000000,
            .picture = "starfield",
            .closeEndsProgram = true}) {
  // Layout, in drawing order: the first control is drawn on top.
  //     control            left   top  width height visible caption          fore        back      style font
  label(lblDead,           -5280, 5040, 5775, 6135, false, "YOU IS DEAD", kRed,       kMenuText, 0, {"Playbill", 129.75f, true});
  //     control            left   top  width height visible stretch picture
  image(imgEye,              360,  240,  240,  240, true,  true,  "icon-eye");
  label(lblLock,            1080, 5640, 4335,  375, false, "LOCKDOWN",    kDarkGreen, kMenuText, 0, {"Terminal", 18});
  image(imgBlast,           5040, 2160,  540,  495, false, true,  "starburst");
  // Opponent 1 is listed apart from the other five, so it is drawn above the health bar, the shot
  // line and the ship sprites, which all cover the other opponents.
  image(imgOpponent[1],     1800, 1920,  375,  375, false, true,  "flame");
  //     control              x1    y1    x2    y2  visible colour width
  line(Line2,               5760, 5400,    0, 5400, true,  kGreen, 3);
  label(lblCharge,          3720, 5520, 1815,  255, true,  "Ready",       kDarkGreen, kMenuText, 0, {"Terminal", 12, true});
  //     control            left   top  width height visible back    border  filled outlined
  shape(shpHealth,          2040,  600, 1575,  135, true,  kGreen, kGreen, true,  false);
  image(imgBoom,            5160, 1560,  480,  480, false, true,  "explosion");
  line(lineKill,            1800, 3720, 1800, 3840, false, kRed, 5);
  image(imgShipStraight,    5280, 3840,  255,  255, false, true,  "ship-level");
  image(imgShipRight,       4920, 3840,  255,  255, false, true,  "ship-right");
  image(imgShipLeft,        4560, 3840,  315,  300, false, true,  "ship-left");
  // Counting down adds imgFire[7] first, so it is drawn on top. The frames form two rows of four,
  // 240 twips apart: for example, i = 5 gives column 1 and row 2, so Left 360 and Top 4680.
  for (int i = 7; i >= 0; --i) {
    image(imgFire[i], 120 + 240.0f * (i % 4), i < 4 ? 4440 : 4680, 240, 210, false, true, "vortex-" + std::to_string(i));
  }
  image(imgOpponent[5],     2040, 2160,  375,  375, false, true,  "flame");
  // Opponents 0 and 2 start visible, but Form_Load runs NewGame, which hides all six.
  image(imgOpponent[0],     2760, 2280,  375,  375, true,  true,  "flame");
  image(imgOpponent[2],     3480, 1920,  375,  375, true,  true,  "flame");
  image(imgOpponent[4],     3120, 2160,  375,  375, false, true,  "flame");
  image(imgOpponent[3],     2400, 2280,  375,  375, false, true,  "flame");
  // imgFiah is the boss. tmrSpinny swaps its Picture among the imgFire frames, and NewGame returns
  // it to frame 0 at Left 2040, Top 720.
  image(imgFiah,            2040,  720, 1710, 1665, true,  true,  "vortex-still");
  shape(Shape1,             1680, 2280,  375,  375, true,  0x00FFFFFF, kWindowText, false, true);
  // With Stretch off, these two icons are drawn at their picture's own size, not at the 480 by 480
  // box.
  image(imgPlay,             360, 5520,  480,  480, false, false, "icon-play");
  image(imgPause,            360, 5520,  480,  480, false, false, "icon-pause");
  image(imgYou,             2640, 4800,  360,  480, true,  true,  "ship-level");
  line(Line1,               6360, 5400, 1800, 5400, true,  kWindowText, 1);
  // The range is 0 to 100. tmrCharge adds 5 per tick, so the bar is full after 20 ticks and the
  // next tick marks the charge complete.
  progressBar(progbarCharge, 3720, 5760, 1815,  255, true,  0, 100);

  //     timer         interval enabled
  timer(tmrMain,           0,   true);
  timer(tmrBigCheez,       0,   true);
  timer(tmrOpp0,           0,   true);
  timer(tmrOpp1,           0,   true);
  timer(tmrOpp2,           0,   true);
  timer(tmrOpp3,           0,   true);
  timer(tmrOpp4,           0,   true);
  timer(tmrOpp5,           0,   true);
  // The starting 100 does not last: Form_Load's HaltPlay sets it to 0 and ResumePlay sets it to 1.
  timer(tmrKills,        100,   true);
  // HaltPlay never changes this timer, so it keeps its Interval of 1 while play is halted.
  timer(tmrOtherKill,      1,   true);
  timer(tmrSpinny,         0,   true);
  timer(tmrCharge,         0,   true);

  menu(mnuGame, {&mnuGameNew, &mnuGameAbt, &mnuGameQuit});

  // Each Tick and Click forwards to the member handler of the same name.
  tmrMain.Tick = [this] { tmrMain_Timer(); };
  tmrBigCheez.Tick = [this] { tmrBigCheez_Timer(); };
  tmrOpp0.Tick = [this] { tmrOpp0_Timer(); };
  tmrOpp1.Tick = [this] { tmrOpp1_Timer(); };
  tmrOpp2.Tick = [this] { tmrOpp2_Timer(); };
  tmrOpp3.Tick = [this] { tmrOpp3_Timer(); };
  tmrOpp4.Tick = [this] { tmrOpp4_Timer(); };
  tmrOpp5.Tick = [this] { tmrOpp5_Timer(); };
  tmrKills.Tick = [this] { tmrKills_Timer(); };
  tmrOtherKill.Tick = [this] { tmrOtherKill_Timer(); };
  // The win check ticks sixty times a second, halted or hidden, and does nothing before the fourth strike.
  tmrOtherKill.Idle = [this] { return intCheezHits != 4; };
  tmrSpinny.Tick = [this] { tmrSpinny_Timer(); };
  tmrCharge.Tick = [this] { tmrCharge_Timer(); };
  imgEye.Click = [this] { imgEye_Click(); };
  mnuGame.Click = [this] { mnuGame_Click(); };
  mnuGameNew.Click = [this] { mnuGameNew_Click(); };
  mnuGameAbt.Click = [this] { mnuGameAbt_Click(); };
  mnuGameQuit.Click = [this] { mnuGameQuit_Click(); };
}

// n must be 0 to 5; nothing checks it. The same holds for OpponentOut.
rt::Timer& frmQuarnix::OpponentTimer(int n) {
  rt::Timer* timers[6] = {&tmrOpp0, &tmrOpp1, &tmrOpp2, &tmrOpp3, &tmrOpp4, &tmrOpp5};
  return *timers[n];
}

bool& frmQuarnix::OpponentOut(int n) {
  bool* flags[6] = {&blnOpp0Out, &blnOpp1Out, &blnOpp2Out, &blnOpp3Out, &blnOpp4Out, &blnOpp5Out};
  return *flags[n];
}

void frmQuarnix::NewGame() {
  // The serial is bumped first, so a hit that is paused in Wait in OpponentTick sees that its game
  // was replaced.
  ++gameSerial_;
  lblCharge.Visible = true;
  progbarCharge.Visible = true;
  lblLock.Caption = "LOCKDOWN";
  imgYou.Left = 2520;
  imgYou.Visible = true;
  for (int n = 0; n < 6; ++n) {
    rt::Image& opponent = imgOpponent[n];
    opponent.Left = kOpponentStart[n].left;
    opponent.Width = 375;
    opponent.Top = kOpponentStart[n].top;
    opponent.Height = 375;
    opponent.Visible = false;
  }
  lblDead.Caption = "YOU IS DEAD";
  imgBlast.Visible = false;
  shpHealth.Left = 2040;
  shpHealth.Top = 600;
  shpHealth.BorderColor = kGreen;
  shpHealth.Visible = true;
  shpHealth.Width = 1575;
  imgFiah.Left = 2040;
  imgFiah.Top = 720;
  imgFiah.Picture = imgFire[0].Picture;
  // A fatal hit in OpponentTick disables tmrCharge, so a new game turns it back on.
  tmrCharge.Enabled = true;
  EmptyChargeMeter();

  blnShotActive = false;
  intCheezHits = 0;
  blnCharging = false;
  blnCharged = false;
  intLaunchOpp = 6;
  intLaunchDelay = 0;
  for (int n = 0; n < 6; ++n) OpponentOut(n) = false;
  blnDead = false;
  blnGameOver = false;
  // Invincibility from the eye lasts only until the next NewGame.
  blnInvincible = false;
  blnPlaying = false;
  blnCheezDead = false;
  intYouSpeed = 0;
  intCheezSpeed = 100;
  intSpinFrame = 0;

  lineKill.Visible = false;
  // The game ends up halted, with blnPlaying false and the pause icon showing, so a new game waits
  // for P.
  HaltPlay();
}

void frmQuarnix::Form_Load() {
  NewGame();
  shpHealth.BorderColor = kGreen;
  // 1600 is the full width that tmrBigCheez later uses for zero strikes, not the 1575 that NewGame
  // sets.
  shpHealth.Width = 1600;
  HaltPlay();
}

// tmrCharge and tmrOtherKill are left as they are; only the launcher, opponent, main, kill and
// spin timers stop.
void frmQuarnix::HaltPlay() {
  for (int n = 0; n < 6; ++n) OpponentTimer(n).Enabled = false;
  for (int n = 0; n < 6; ++n) OpponentTimer(n).Interval = 0;
  tmrBigCheez.Interval = 0;
  intLaunchDelay = 0;
  intLaunchOpp = 6;
  tmrMain.Interval = 0;
  tmrKills.Interval = 0;
  tmrSpinny.Interval = 0;
  imgPause.Visible = true;
  imgPlay.Visible = false;
  blnPlaying = false;
}

void frmQuarnix::ResumePlay() {
  imgPause.Visible = false;
  imgPlay.Visible = true;
  blnPlaying = true;
  for (int n = 0; n < 6; ++n) OpponentTimer(n).Enabled = true;
  // All six opponent timers are enabled, but only opponents already on screen move again; after
  // NewGame all six are hidden, so none do.
  for (int n = 0; n < 6; ++n) {
    if (imgOpponent[n].Visible) OpponentTimer(n).Interval = 1;
  }
  // Events are handled during the half second, so a second P or a menu click can halt play before
  // the main timers start.
  Wait(500);
  if (!blnPlaying) return;  // halted during the half second
  tmrMain.Interval = 1;
  tmrBigCheez.Interval = 1;
  tmrKills.Interval = 1;
  tmrSpinny.Interval = 1;
  imgYou.Picture = imgShipStraight.Picture;
}

// Sleeps in slices of a tenth of the time, at most 100 ms, handling events before the first slice and
// after each full one. Elapsed time comes from the counter, so overruns shorten the rest and a wrap of
// the counter changes nothing.
void frmQuarnix::Wait(int32_t inMilliseconds) {
  const uint32_t start = timeGetTime();
  // For example, Wait(100) gives 10 ms slices and Wait(2500) is capped at 100 ms. Below 10 ms the
  // slice is 0, so the loop runs Sleep(0) and handles events until the time is used up.
  int32_t slice = inMilliseconds / 10;
  if (slice > 100) slice = 100;
  rt::doEvents();
  // The unsigned subtraction gives the elapsed time even across a wrap: start 0xFFFFFFF0 and now
  // 0x10 give 32. Widening to 64 bits lets an overrun come out negative instead of wrapping.
  auto remainingMs = [&] { return int64_t{inMilliseconds} - int64_t{static_cast<uint32_t>(timeGetTime() - start)}; };
  // With zero or a negative argument, remaining is at most the slice, so Wait only handles events
  // once and returns.
  int64_t remaining = remainingMs();
  while (remaining > slice) {
    Sleep(static_cast<uint32_t>(slice));
    rt::doEvents();
    remaining = remainingMs();
  }
  // The last partial sleep is not followed by event handling.
  if (remaining > 0) Sleep(static_cast<uint32_t>(remaining));
}

void frmQuarnix::EmptyChargeMeter() { progbarCharge.Value = progbarCharge.Min; }

void frmQuarnix::PlayGameSound(const char* fileName) {
  // The sound folder is the folder "sounds" beside the executable.
  const std::string path = rt::executableDir() + "/sounds/" + fileName;
  // With flags 0 the call returns only when the sound has ended, so the calling handler is held up
  // for the sound's length.
  PlaySoundA(path.c_str(), 0, 0);
}
