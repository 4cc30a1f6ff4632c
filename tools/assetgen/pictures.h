#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace assetgen {

struct Picture {
  QString name;
  QImage image;
};

// Every picture the game loads, in the order the contact sheet shows them.
std::vector<Picture> drawAllPictures();

// Each one is opaque unless it says otherwise.
QImage drawStarfield(int width, int height);
// Frame `frame` of the spinning vortex; frames 0..kVortexFrames-1 make one seamless loop.
QImage drawVortex(int width, int height, int frame);
constexpr int kVortexFrames = 8;
QImage drawExplosion(int width, int height);
QImage drawStarburst(int width, int height);
QImage drawFlame(int width, int height);
QImage drawMeteor(int width, int height);

// The player's ship: roll is the bank in degrees (positive dips the right wing),
// heading the turn in degrees clockwise from nose-up.
QImage drawShip(int width, int height, double roll, double heading);

// Icons keep a transparent background.
QImage drawEyeIcon(int size);
QImage drawPlayIcon(int size);
QImage drawPauseIcon(int size);

// All pictures side by side on grey, each captioned with its name and size.
QImage drawContactSheet(const std::vector<Picture>& pictures);

} // namespace assetgen
