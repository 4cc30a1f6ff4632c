/*
 * Checks that P starts play at once but leaves the main timer halted until between 300 and 700 ms.
 */
#include "support.h"

TEST_F(VirtualTime, pressingPStartsPlayHalfASecondLater) {
  vt.run([this] { title().StartGame(); });
  EXPECT_TRUE(game().Visible);
  EXPECT_TRUE(game().imgPause.Visible);
  keyDown(100, vk::P);
  at(300, [this] {
    EXPECT_TRUE(game().blnPlaying);
    EXPECT_EQ(game().tmrMain.Interval, 0);
  });
  vt.runUntil(700);
  EXPECT_EQ(game().tmrMain.Interval, 1);
  EXPECT_NE(game().imgFiah.Left, 2040.0f);
}
