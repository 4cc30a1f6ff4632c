#pragma once

// The X server's side of the keyboard, for the key router. Without an X connection (Wayland, offscreen)
// there is no server to ask, and each answers so.

#include <bitset>
#include <cstdint>
#include <optional>

namespace rt::x11 {

// Whether the program talks to an X server.
bool connected();

// Asks the server to send a held key's repeats as presses alone, and one release at the end.
void askForDetectableAutoRepeat();

// Whether a native event is the server giving one of our windows the keyboard focus.
bool isFocusIn(const char* eventType, const void* message);

// The keys that are down on the server, by X key code; nothing without an X connection.
std::optional<std::bitset<256>> keysDown();

// The game's code of the Latin letter or digit that a plain US layout puts on a key, by the key's X key
// code; 0 for any other key.
int16_t latinKeyCode(uint32_t xKeyCode);

}  // namespace rt::x11
