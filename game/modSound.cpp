/*
 * Maps the game's platform calls onto the runtime's clock, sleep and sound playback.
 */
#include "game/modSound.h"

#include "runtime/services.h"

uint32_t timeGetTime() { return rt::tickCount(); }

void Sleep(uint32_t dwMilliseconds) { rt::sleepMs(dwMilliseconds); }

int32_t PlaySoundA(const char* pszSound, int32_t /*hmod*/, int32_t /*fdwSound*/) {
  rt::playSound(pszSound);
  return 1;
}
