#include "runtime/x11_keyboard.h"

#include <xcb/xcb.h>
// The header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace rt::x11 {

namespace {

xcb_connection_t* connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool connected() { return connection() != nullptr; }

// X11 sends a held key's repeats as release and press pairs, and Qt can tell such a release from a real
// one only when the press has already arrived. The request is not waited for: start-up makes no round
// trip for it. A request to an extension the server lacks would close the connection, so it is asked
// only of a server that has the keyboard extension (Qt has already looked, so this costs no round trip).
void askForDetectableAutoRepeat() {
  xcb_connection_t* c = connection();
  if (!c) return;
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
  if (!xkb || !xkb->present) return;
  const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  const auto cookie = xcb_xkb_per_client_flags_unchecked(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0);
  xcb_discard_reply(c, cookie.sequence);
  xcb_flush(c);
}

bool isFocusIn(const char* eventType, const void* message) {
  if (std::strcmp(eventType, "xcb_generic_event_t") != 0) return false;
  return (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) == XCB_FOCUS_IN;
}

std::optional<std::bitset<256>> keysDown() {
  xcb_connection_t* c = connection();
  if (!c) return std::nullopt;
  xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  if (!keymap) return std::nullopt;
  std::bitset<256> down;
  for (unsigned code = 0; code < 256; ++code) down[code] = (keymap->keys[code / 8] >> (code % 8)) & 1u;
  std::free(keymap);
  return down;
}

int16_t latinKeyCode(uint32_t xKeyCode) {
  // Compiled once, on first need, from the system's keyboard data alone: the player's XKB_DEFAULT_*
  // settings name the layout they type in, not the plain US one wanted here.
  static xkb_keymap* const latin = [] {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return static_cast<xkb_keymap*>(nullptr);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return keymap;
  }();
  const xkb_keysym_t* symbols = nullptr;
  if (!latin || xkb_keymap_key_get_syms_by_level(latin, xKeyCode, 0, 0, &symbols) < 1) return 0;
  const xkb_keysym_t symbol = symbols[0];
  if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) return static_cast<int16_t>('A' + (symbol - XKB_KEY_a));
  if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9) return static_cast<int16_t>('0' + (symbol - XKB_KEY_0));
  return 0;
}

}  // namespace rt::x11
