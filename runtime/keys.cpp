// Keys: the game's key codes, and the routing of key events to forms and their buttons.

#include <xcb/xcb.h>
// The header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChar>
#include <QKeyEvent>
#include <QPointer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "runtime/program.h"
#include "runtime/qt_internal.h"
#include "runtime/scheduler.h"

namespace rt {

namespace {

// The code of the Latin letter or digit on a key, by its scan code, read from a plain US layout.
int16_t latinKeyCode(quint32 scanCode) {
  static xkb_keymap* const latin = [] {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return static_cast<xkb_keymap*>(nullptr);
    const xkb_rule_names names{nullptr, "pc105", "us", nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return keymap;
  }();
  const xkb_keysym_t* symbols = nullptr;
  if (!latin || xkb_keymap_key_get_syms_by_level(latin, scanCode, 0, 0, &symbols) < 1) return 0;
  const xkb_keysym_t symbol = symbols[0];
  if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) return static_cast<int16_t>('A' + (symbol - XKB_KEY_a));
  if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9) return static_cast<int16_t>('0' + (symbol - XKB_KEY_0));
  return 0;
}

bool isNonLatinLetter(int qtKey) {
  if (qtKey <= 0 || qtKey > 0xFFFF) return false;
  const QChar c(static_cast<char16_t>(qtKey));
  return c.isLetter() && c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common;
}

}  // namespace

int16_t virtualKeyCode(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<int16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<int16_t>(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

// Letter keys keep their codes whatever the layout: on a Cyrillic or Greek one, the key that types a
// letter of that script has the code of the Latin letter on the same key.
int16_t virtualKeyCode(const QKeyEvent& event) {
  if (isNonLatinLetter(event.key()) && event.nativeScanCode() != 0) return latinKeyCode(event.nativeScanCode());
  return virtualKeyCode(event.key());
}

namespace {

int16_t shiftState(Qt::KeyboardModifiers m) {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0));
}

void post(std::function<void()> event) { Program::current().scheduler().post(std::move(event)); }

CommandButton* buttonWhere(const Form& form, const std::function<bool(CommandButton&)>& test) {
  for (Control* c : form.controls()) {
    if (auto* b = dynamic_cast<CommandButton*>(c); b && test(*b)) return b;
  }
  return nullptr;
}

xcb_connection_t* x11Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// X11 sends a held key's repeats as release and press pairs, and Qt can tell such a release from a real
// one only when the press has already arrived. Asked for detectable auto-repeat, the server sends the
// repeats as presses alone, and one release at the end.
void askForDetectableAutoRepeat() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  const auto cookie = xcb_xkb_per_client_flags_unchecked(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0);
  xcb_discard_reply(connection, cookie.sequence);
  xcb_flush(connection);
}

// Key events of form windows become the game's key events; a repeat of a held key is a press like any
// other. Buttons click on Enter, the Cancel button on Esc, and a button on a Space release only when it
// took the Space press and kept the focus since; Tab is left to Qt's focus chain.
class KeyRouter : public QObject {
 public:
  KeyRouter() {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
      if (old && old == spaceButton_) letGoOfSpace();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) forgetKeysReleasedElsewhere();
    });
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The release of a repeat, where the server sends them: the key is still down.
    if (!press && key->isAutoRepeat()) return true;
    const bool repeat = track(*key, press);

    auto* window = dynamic_cast<FormWindowWidget*>(widget->window());
    // Other windows (the message box, menus) handle their own keys; a Space held since before one of them
    // took the keyboard presses none of its buttons.
    if (!window) return press && repeat && key->key() == Qt::Key_Space;

    Form* form = &window->form;
    const bool hasButtons = buttonWhere(*form, [](CommandButton&) { return true; }) != nullptr;
    const int16_t code = virtualKeyCode(*key);
    const int16_t shift = shiftState(key->modifiers());
    if (form->settings().keyPreview || !hasButtons) {
      if (press) post([form, code, shift] { form->keyDown(code, shift); });
      else post([form, code, shift] { form->keyUp(code, shift); });
    }
    if (!hasButtons) return true;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;

    QWidget* focused = QApplication::focusWidget();
    CommandButton* focusedButton = buttonWhere(*form, [focused](CommandButton& b) { return b.widget()->widget == focused; });
    CommandButton* target = nullptr;
    if (press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      target = focusedButton;
    } else if (press && key->key() == Qt::Key_Escape) {
      target = buttonWhere(*form, [](CommandButton& b) { return b.Cancel; });
    } else if (key->key() == Qt::Key_Space && press && !repeat && focusedButton) {
      spaceButton_ = qobject_cast<QAbstractButton*>(focusedButton->widget()->widget);
      if (spaceButton_) spaceButton_->setDown(true);
    } else if (key->key() == Qt::Key_Space && !press) {
      if (focusedButton && spaceButton_ && spaceButton_ == focused) target = focusedButton;
      letGoOfSpace();
    }
    if (target && target->Visible) post([target] { target->click(); });
    return true;
  }

 private:
  // Notes a press or release; returns whether a press is the repeat of a key already down.
  bool track(const QKeyEvent& key, bool press) {
    const quint32 id = key.nativeScanCode() != 0 ? key.nativeScanCode() : kNoScanCode | key.key();
    if (!press) {
      held_.erase(id);
      return false;
    }
    return !held_.insert(id).second || key.isAutoRepeat();
  }

  void letGoOfSpace() {
    if (spaceButton_) spaceButton_->setDown(false);
    spaceButton_ = nullptr;
  }

  // A key released while another program had the keyboard sent us no release.
  void forgetKeysReleasedElsewhere() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!keymap) return;
    std::erase_if(held_, [keymap](quint32 id) {
      return id < 256 && (keymap->keys[id / 8] & (1u << (id % 8))) == 0;
    });
    std::free(keymap);
  }

  static constexpr quint32 kNoScanCode = 0x80000000u;
  std::set<quint32> held_;  // keys down: X key codes, or Qt keys for events that carry none
  QPointer<QAbstractButton> spaceButton_;
};

}  // namespace

std::unique_ptr<QObject> routeKeys() {
  auto router = std::make_unique<KeyRouter>();
  qApp->installEventFilter(router.get());
  askForDetectableAutoRepeat();
  return router;
}

}  // namespace rt
