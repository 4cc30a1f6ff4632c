#pragma once

#include <string>

namespace rt {

// Plays a wave file on the audio device and returns when it has been heard. The device is opened on
// first use and kept; with no device, or a file that cannot be read, it returns at once.
void playWaveBlocking(const std::string& path);

}  // namespace rt
