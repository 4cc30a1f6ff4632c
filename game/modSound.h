#pragma once

#include <cstdint>

// The platform's millisecond counter, sleep and synchronous wave playback, as the game window uses them.

// Milliseconds on a 32-bit counter that wraps.
uint32_t timeGetTime();
// Sleeps for whole milliseconds; 0 gives up the rest of the time slice.
void Sleep(uint32_t dwMilliseconds);
// Plays a wave file; with flags 0 it returns when the sound has ended. The result means nothing.
int32_t PlaySoundA(const char* pszSound, int32_t hmod, int32_t fdwSound);
