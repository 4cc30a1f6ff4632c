#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Every test runs headless: widgets on Qt's offscreen platform, sounds on SDL's silent driver.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
