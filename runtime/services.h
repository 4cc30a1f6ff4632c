#pragma once

#include <cstdint>
#include <string>

// The platform services the game calls: the millisecond counter, sleep, dispatch, sound, message box,
// random numbers and the end of the program.
namespace rt {

constexpr int vbExclamation = 48;
constexpr int vbOKOnly = 0;

uint32_t tickCount();
void sleepMs(uint32_t ms);
void doEvents();
// Plays a wave file and returns when it has finished; a missing or unplayable file returns at once.
void playSound(const std::string& path);
// Holds the caller until the player closes the box; timers keep ticking meanwhile.
void msgBox(const std::string& text, int style, const std::string& caption = "Quarnix");
float rnd();
// Ends the program at once: no further handler runs.
[[noreturn]] void endProgram();
// The folder holding the executable.
std::string executableDir();

// Thrown by endProgram and caught at the outermost frame of the driver.
struct ProgramEnded {};

}  // namespace rt
