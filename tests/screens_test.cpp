/*
 * Checks the title screen, its New Game, About, Hints and Exit buttons, its keys and its spinning
 * vortex in virtual time. Each test acts inside vt.run or at a time set with at(), then checks
 * which forms exist, which show and what they hold. TitleScreen shows the title at time 0, so
 * every test starts there, and the helpers check a form's existence apart from its visibility. The
 * parameterized suites BoxButtons and ExitButton run one test body over a table of starting window
 * states. The vortex tests rely on the title's spin timer ticking once every 100 ms.
 */
#include <QPoint>

#include "runtime/qt_internal.h"
#include "support.h"

// The program opens with the title screen shown at time 0.
class TitleScreen : public VirtualTime {
 protected:
  // Only the title is shown before each test, which lets the tests check that a step left the game
  // and the boxes unmade.
  void SetUp() override { title().Visible = true; }

  // These ask whether a form has been made without calling its accessor, so a check cannot itself
  // make the form it looks for.
  bool gameExists() { return vt.program().hasForm<frmQuarnix>(); }
  bool aboutExists() { return vt.program().hasForm<frmAbout>(); }
  bool crypticExists() { return vt.program().hasForm<frmCryptic>(); }

  // The name of the picture the title's vortex shows, compared below against "vortex-still" and
  // frame(n).
  std::string vortex() { return title().imgFiah.Picture.get().name(); }
  // Builds "vortex-<n>" for a frame index n, which the tests keep between 0 and 7.
  static std::string frame(int n) { return "vortex-" + std::to_string(n); }

  // The state a game leaves behind when it ends: game window hidden and disabled, title shown.
  void endGameAsTheBoardDoes() {
    // Sets only the three flags, without the game's own ending, so the rest of the game's state
    // stays as it was and a loop can start the next game at once.
    game().Visible = false;
    game().Enabled = false;
    title().Visible = true;
  }
};

// StartGame ---------------------------------------------------------------------------------------------

TEST_F(TitleScreen, newGameHidesTitleAndAboutAndOpensTheGameWindowHalted) {
  // Before any click, neither the game nor the about box has been made.
  EXPECT_FALSE(gameExists());
  EXPECT_FALSE(aboutExists());
  vt.run([this] { title().cmdPlay.click(); });

  EXPECT_FALSE(title().Visible);
  ASSERT_TRUE(aboutExists()) << "the about box is made, hidden, on its first use";
  EXPECT_FALSE(about().Visible);
  EXPECT_FALSE(crypticExists()) << "the hints box is not touched";
  ASSERT_TRUE(gameExists());
  EXPECT_TRUE(game().Visible);
  EXPECT_TRUE(game().Enabled);
  EXPECT_FALSE(game().blnPlaying);
  EXPECT_TRUE(game().imgPause.Visible);
  EXPECT_FALSE(game().imgPlay.Visible);

  // Nothing starts play but a P pressed in the game window.
  vt.runFor(2000);
  EXPECT_FALSE(game().blnPlaying);
  EXPECT_EQ(game().tmrMain.Interval, 0);
}

// The New Game button hides a shown about box but leaves the hints box over the game window.
TEST_F(TitleScreen, newGameHidesAShownAboutBoxButLeavesAShownHintsBoxShown) {
  vt.run([this] {
    title().cmdAbout.click();
    about().cmdHint.click();
  });
  ASSERT_TRUE(about().Visible);
  ASSERT_TRUE(cryptic().Visible);

  // The hints box was opened from the about box, which New Game now hides.
  vt.run([this] { title().cmdPlay.click(); });
  EXPECT_FALSE(about().Visible);
  EXPECT_TRUE(cryptic().Visible);
  EXPECT_TRUE(game().Visible);

  // "Return to Abt." now leaves no box: the about box does not come back.
  vt.run([this] { cryptic().cmdAbt.click(); });
  EXPECT_FALSE(cryptic().Visible);
  EXPECT_FALSE(about().Visible);
  EXPECT_TRUE(game().Visible);
}

// A whole game ends in a win; the next New Game finds the window as the game left it, without a load.
TEST_F(TitleScreen, laterNewGameShowsTheWindowAsTheLastGameLeftItWithoutLoadingItAgain) {
  // Wraps the spin timer's handler to count its calls. auto copies the old handler before the
  // assignment, so calling spin runs the original and does not recurse into the wrapper.
  int titleTicks = 0;
  auto spin = title().tmrSpinny.Tick;
  title().tmrSpinny.Tick = [&] {
    ++titleTicks;
    spin();
  };
  // Three vortex ticks happen before the game starts, so the count does not start at zero.
  vt.runUntil(350);
  vt.run([this] { title().cmdPlay.click(); });
  startPlaying();
  // The fourth strike: the win shows its box a second later; the player closes it half a second after.
  const uint64_t won = vt.nowMs();
  at(won, [this] { game().intCheezHits = 4; });
  // Closing the box is scheduled after the win, because the box holds a handler that waits until
  // it is closed.
  at(won + 1500, [this] { vt.closeMessageBox(); });
  vt.runUntil(won + 1600);
  ASSERT_EQ(vt.messageBoxes().size(), 1u);
  ASSERT_TRUE(title().Visible);
  ASSERT_FALSE(game().Visible);
  ASSERT_FALSE(game().Enabled);

  // The vortex went on counting behind the game, through its waits and the message box.
  EXPECT_GE(titleTicks, static_cast<int>(vt.nowMs() / 100) - 3);
  // The counter holds the next frame and the picture shows the previous one. After 9 ticks the
  // counter is 1 and the picture is vortex-(16 % 8), which is vortex-0. Adding 7 keeps the index
  // from going negative.
  EXPECT_EQ(title().intSpinFrame, titleTicks % 8);
  EXPECT_EQ(vortex(), frame((titleTicks + 7) % 8));

  // A load would reset this; showing the window again must not.
  game().blnInvincible = true;
  const float healthWidth = game().shpHealth.Width;
  vt.run([this] { title().cmdPlay.click(); });
  EXPECT_TRUE(game().Visible);
  EXPECT_TRUE(game().Enabled);
  EXPECT_TRUE(game().blnInvincible);
  EXPECT_EQ(game().shpHealth.Width, healthWidth);
  EXPECT_FALSE(game().blnPlaying);
  EXPECT_TRUE(game().imgPause.Visible);
}

// Keys on the title screen ------------------------------------------------------------------------------

TEST_F(TitleScreen, releasingPStartsAGameWhateverShiftIsHeld) {
  // Several shift masks. Each pass starts a game and then restores the title, so the next release
  // meets the title screen again.
  for (int16_t shift : {0, 1, 2, 4, 7}) {
    SCOPED_TRACE(shift);
    vt.run([this, shift] { title().keyUp(vk::P, shift); });
    EXPECT_FALSE(title().Visible);
    EXPECT_TRUE(game().Visible);
    EXPECT_TRUE(game().Enabled);
    EXPECT_FALSE(game().blnPlaying);
    endGameAsTheBoardDoes();
  }
}

TEST_F(TitleScreen, pressingPOrReleasingAnotherKeyDoesNothing) {
  vt.run([this] {
    // The title starts a game only on a P release, so five presses, like the auto-repeat of a held
    // P, must change nothing.
    for (int i = 0; i < 5; ++i) title().keyDown(vk::P, 0);  // held down, repeating
  });
  // A spread of key codes other than P. Their releases must neither start a game nor open a box.
  for (int16_t key : {vk::Space, vk::Left, vk::Shift, int16_t{13}, int16_t{27}, int16_t{'O'}, int16_t{'Q'},
                      int16_t{112}}) {
    vt.run([this, key] { title().keyUp(key, 0); });
  }
  EXPECT_TRUE(title().Visible);
  EXPECT_FALSE(gameExists());
  EXPECT_FALSE(aboutExists());
}

// The vortex ---------------------------------------------------------------------------------------------

TEST_F(TitleScreen, vortexShowsTheStillPictureUntilTheFirstTickThenTurnsThroughItsEightFrames) {
  // The first tick comes at 100 ms, so at 99 ms the still picture shows and the counter is still
  // 0.
  vt.runUntil(99);
  EXPECT_EQ(vortex(), "vortex-still");
  EXPECT_EQ(title().intSpinFrame, 0);
  // Tick n shows frame (n - 1) % 8 and sets the counter to n % 8. At tick 9 the picture wraps back
  // to vortex-0 and the counter reads 1.
  for (int tick = 1; tick <= 17; ++tick) {
    vt.runUntil(100 * tick);
    SCOPED_TRACE(tick);
    EXPECT_EQ(vortex(), frame((tick - 1) % 8));
    EXPECT_EQ(title().intSpinFrame, tick % 8);
  }
}

TEST_F(TitleScreen, vortexCountsOnWhileTheTitleIsHiddenAndGoesOnFromThere) {
  vt.runUntil(250);  // two ticks: frames 0 and 1
  vt.run([this] { title().Visible = false; });
  vt.runUntil(1050);  // eight more while hidden
  // Ten ticks in all, so the counter is 10 % 8, which is 2.
  EXPECT_EQ(title().intSpinFrame, 2);
  vt.run([this] { title().Visible = true; });
  // Tick 10 left frame (10 - 1) % 8, which is 1. Tick 11 at 1100 ms then shows frame 2.
  EXPECT_EQ(vortex(), frame(1));
  vt.runUntil(1100);
  EXPECT_EQ(vortex(), frame(2));
}

// The boxes ---------------------------------------------------------------------------------------------

enum class Button { About, Ok, Hints, Return };

// One row: which boxes show before, the button clicked, and which boxes must show after. `what`
// becomes the test's name.
struct BoxCase {
  const char* what;
  bool aboutBefore, hintsBefore;
  Button clicked;
  bool aboutAfter, hintsAfter;
};

class BoxButtons : public TitleScreen, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxButtons, eachButtonShowsOrHidesItsBoxAndNoOther) {
  const BoxCase& c = GetParam();
  // Visibility is set directly, so each row starts from its own state without clicking through the
  // boxes.
  vt.run([&] {
    if (c.aboutBefore) about().Visible = true;
    if (c.hintsBefore) cryptic().Visible = true;
  });
  // A button is clicked even when its box is hidden. The okOnAHidden and returnOnAHidden rows
  // check that this changes nothing.
  vt.run([&] {
    switch (c.clicked) {
      case Button::About: title().cmdAbout.click(); break;
      case Button::Ok: about().cmdGo.click(); break;
      case Button::Hints: about().cmdHint.click(); break;
      case Button::Return: cryptic().cmdAbt.click(); break;
    }
  });
  EXPECT_EQ(about().Visible, c.aboutAfter);
  EXPECT_EQ(cryptic().Visible, c.hintsAfter);
  // No box button touches the title or makes the game window.
  EXPECT_TRUE(title().Visible);
  EXPECT_FALSE(gameExists());
}

// The last argument names each instance after its `what` string.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxButtons,
    testing::Values(BoxCase{"aboutShowsTheAboutBox", false, false, Button::About, true, false},
                    BoxCase{"aboutWhileShownLeavesItShown", true, false, Button::About, true, false},
                    BoxCase{"aboutLeavesTheHintsBoxShown", false, true, Button::About, true, true},
                    BoxCase{"okHidesTheAboutBox", true, false, Button::Ok, false, false},
                    BoxCase{"okHidesOnlyTheAboutBox", true, true, Button::Ok, false, true},
                    BoxCase{"okOnAHiddenBoxKeepsItHidden", false, false, Button::Ok, false, false},
                    BoxCase{"hintsShowTheHintsBoxOverTheAboutBox", true, false, Button::Hints, true, true},
                    BoxCase{"hintsWhileShownLeaveThemShown", true, true, Button::Hints, true, true},
                    BoxCase{"returnHidesTheHintsBoxOnly", true, true, Button::Return, true, false},
                    BoxCase{"returnAfterTheAboutBoxWasHiddenLeavesNoBox", false, true, Button::Return, false, false},
                    BoxCase{"returnOnAHiddenBoxKeepsItHidden", false, false, Button::Return, false, false}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.what); });

// Captions are compared exactly, including the double spaces between sentences and the trailing
// blank of the hints text.
TEST_F(TitleScreen, boxCaptionsKeepTheirBlanks) {
  EXPECT_EQ(about().settings().caption, "About Quarnix");
  EXPECT_EQ(cryptic().settings().caption, "Cryptic Hints");
  EXPECT_EQ(about().lblDescription.Caption.get(),
            "Use the arrow keys to move.  Press and hold space to charge your gun, release to fire.");
  EXPECT_EQ(cryptic().lblDescription.Caption.get(),
            "In the twinkling of an eye, the trumpet shall sound, and the dead shall be raised incorruptible, and "
            "we shall be changed.  I Corinthians (XV, 52) ");
  EXPECT_EQ(about().cmdGo.Caption.get(), "OK");
  EXPECT_EQ(about().cmdHint.Caption.get(), "Cryptic Hints");
  EXPECT_EQ(cryptic().cmdAbt.Caption.get(), "Return to Abt.");
}

// Exit and closing --------------------------------------------------------------------------------------

enum class Windows { TitleAlone, AboutShown, HintsShown, GameHidden };

// The parameter selects which windows are open before Exit is clicked.
class ExitButton : public TitleScreen, public testing::WithParamInterface<Windows> {};

TEST_P(ExitButton, endsTheProgramAtOnce) {
  vt.run([this] {
    switch (GetParam()) {
      case Windows::TitleAlone: break;
      case Windows::AboutShown: title().cmdAbout.click(); break;
      case Windows::HintsShown:
        title().cmdAbout.click();
        about().cmdHint.click();
        break;
      // Leaves the game window made but hidden, as after a finished game.
      case Windows::GameHidden:
        title().cmdPlay.click();
        endGameAsTheBoardDoes();
        break;
    }
  });
  bool ranAfter = false;
  // Both actions fall at 420 ms. The second is scheduled after the click, so ranAfter staying
  // false shows that Exit ends the program before later events at the same instant.
  at(420, [this] { title().cmdExit.click(); });
  at(420, [&] { ranAfter = true; });
  vt.runUntil(5000);
  EXPECT_TRUE(vt.ended());
  EXPECT_EQ(vt.endedAtMs(), 420u);
  EXPECT_FALSE(ranAfter);
  // The vortex ticked at 100, 200, 300 and 400 ms. The program ended at 420 ms, before the tick at
  // 500, so the counter stops at 4.
  EXPECT_EQ(title().intSpinFrame, 4) << "the vortex stops with the program";
}

INSTANTIATE_TEST_SUITE_P(Exit, ExitButton,
                         testing::Values(Windows::TitleAlone, Windows::AboutShown, Windows::HintsShown,
                                         Windows::GameHidden));

TEST_F(TitleScreen, closingTheTitleEndsTheProgram) {
  vt.run([this] { title().requestClose(); });
  EXPECT_TRUE(vt.ended());
}

TEST_F(TitleScreen, closingTheGameWindowEndsTheProgramAlsoWhilePlayWaits) {
  vt.run([this] { title().cmdPlay.click(); });
  // The press resumes play after a half-second wait, which would end near 600 ms. The close at 300
  // ms falls inside that wait.
  keyDown(100, vk::P);  // resuming waits half a second
  at(300, [this] { game().requestClose(); });
  vt.runUntil(2000);
  EXPECT_TRUE(vt.ended());
  EXPECT_EQ(vt.endedAtMs(), 300u);
  // The main timer stays at 0 because the wait was cut short before the resumption could start
  // play.
  EXPECT_EQ(game().tmrMain.Interval, 0) << "the interrupted resumption never finishes";
}

TEST_F(TitleScreen, closingABoxHidesItUntilItIsNextShownWhereItWas) {
  vt.run([this] {
    title().cmdAbout.click();
    about().cmdHint.click();
  });
  // The Qt widgets behind the two boxes, used to check real window visibility and position, not
  // just the forms' Visible flags.
  QWidget* aboutWindow = about().window()->widget;
  QWidget* hintsWindow = cryptic().window()->widget;
  aboutWindow->move(100, 80);
  hintsWindow->move(300, 200);

  // The hints box is closed first; the about box under it stays shown.
  vt.run([this] { cryptic().requestClose(); });
  EXPECT_FALSE(cryptic().Visible);
  EXPECT_FALSE(hintsWindow->isVisible());
  EXPECT_TRUE(about().Visible);
  vt.run([this] { about().requestClose(); });
  EXPECT_FALSE(about().Visible);
  EXPECT_TRUE(title().Visible);
  // Closing a box hides it but does not end the program, unlike closing the title.
  EXPECT_FALSE(vt.ended());

  vt.run([this] {
    title().cmdAbout.click();
    about().cmdHint.click();
  });
  // Both boxes are shown again through their buttons and reappear at the positions they were moved
  // to before closing.
  EXPECT_TRUE(aboutWindow->isVisible());
  EXPECT_TRUE(hintsWindow->isVisible());
  EXPECT_EQ(aboutWindow->pos(), QPoint(100, 80));
  EXPECT_EQ(hintsWindow->pos(), QPoint(300, 200));
}
