// Keys: the game's key codes, and the routing of key events to forms and their buttons.

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QChar>
#include <QKeyEvent>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "runtime/qt_internal.h"
#include "runtime/x11_keyboard.h"

namespace rt {

namespace {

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
  if (isNonLatinLetter(event.key()) && event.nativeScanCode() != 0) return x11::latinKeyCode(event.nativeScanCode());
  return virtualKeyCode(event.key());
}

namespace {

int16_t shiftState(Qt::KeyboardModifiers m) {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0));
}

CommandButton* buttonWhere(const Form& form, const std::function<bool(CommandButton&)>& test) {
  for (Control* c : form.controls()) {
    if (auto* b = dynamic_cast<CommandButton*>(c); b && test(*b)) return b;
  }
  return nullptr;
}

bool isButtonKey(int key) {
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Key events of form windows become the game's key events; a repeat of a held key is a press like any
// other. Buttons click on Enter, the Cancel button on Esc, and a button on a Space release only when it
// took the Space press and kept the focus since; Tab is left to Qt's focus chain. A held key clicks
// buttons only in the window that took its press: its repeats elsewhere click nothing.
class KeyRouter : public QObject, public QAbstractNativeEventFilter {
 public:
  KeyRouter() {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
      if (old && old == spaceButton_) letGoOfSpace();
    });
    // Without a server to ask when we are active again (Wayland, offscreen), the keys are forgotten.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state != Qt::ApplicationActive && !x11::connected()) held_.clear();
    });
  }

  // A key released while the keyboard was elsewhere sent us no release: while another program had it, or
  // while the focus sat on a window that a modal box blocks, whose key events Qt drops before any filter
  // sees them. Either way the server gives one of our windows the focus afterwards. Qt's own focus signals
  // miss the second case where Qt hands the focus straight back to the box.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (x11::isFocusIn(eventType.constData(), message)) forgetKeysReleasedElsewhere();
    return false;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    // An open menu takes every key first and passes those it does not use on to its menu bar, inside a
    // form window: they are the menu's and Qt's alone.
    if (QWidget* menu = QApplication::activePopupWidget(); menu && widget->window() != menu) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The release of a repeat, where the server sends them: the key is still down.
    if (!press && key->isAutoRepeat()) return true;
    const Press seen = track(*key, press, widget->window());

    auto* window = dynamic_cast<FormWindowWidget*>(widget->window());
    // Other windows (the message box, menus) handle their own keys, but for the repeats of a key whose
    // press went elsewhere.
    if (!window) return seen.elsewhere && isButtonKey(key->key());

    Form* form = &window->form;
    const bool hasButtons = buttonWhere(*form, [](CommandButton&) { return true; }) != nullptr;
    const int16_t code = virtualKeyCode(*key);
    const int16_t shift = shiftState(key->modifiers());
    if (form->settings().keyPreview || !hasButtons) {
      if (press) postInput([form, code, shift] { form->keyDown(code, shift); });
      else postInput([form, code, shift] { form->keyUp(code, shift); });
    }
    if (!hasButtons) return true;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;

    QWidget* focused = QApplication::focusWidget();
    CommandButton* focusedButton = buttonWhere(*form, [focused](CommandButton& b) { return b.widget()->widget == focused; });
    CommandButton* target = nullptr;
    if (key->key() == Qt::Key_Space) {
      if (press && !seen.repeat && focusedButton) {
        spaceButton_ = focusedButton->widget()->widget;
        showSpaceDown(true);
      } else if (!press) {
        if (focusedButton && spaceButton_ && spaceButton_ == focused) target = focusedButton;
        letGoOfSpace();
      }
    } else if (press && !seen.elsewhere) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) target = focusedButton;
      if (key->key() == Qt::Key_Escape) target = buttonWhere(*form, [](CommandButton& b) { return b.Cancel; });
    }
    if (target && target->Visible) postInput([target] { target->click(); });
    return true;
  }

 private:
  struct Press {
    bool repeat = false;     // of a key already down
    bool elsewhere = false;  // a repeat of a key whose press another window, or another program, took
  };

  // Notes a press or release in the window that gets it.
  Press track(const QKeyEvent& key, bool press, QWidget* window) {
    const quint32 id = key.nativeScanCode() != 0 ? key.nativeScanCode() : kNoScanCode | key.key();
    if (!press) {
      held_.erase(id);
      return {};
    }
    // A press marked as a repeat that comes first went down while another program had the keyboard.
    const auto [entry, first] = held_.try_emplace(id, key.isAutoRepeat() ? nullptr : window);
    if (first && !key.isAutoRepeat()) return {};
    return {true, entry->second != window};
  }

  void showSpaceDown(bool down) {
    if (auto* button = qobject_cast<QAbstractButton*>(spaceButton_.data())) button->setDown(down);
  }

  void letGoOfSpace() {
    showSpaceDown(false);
    spaceButton_ = nullptr;
  }

  void forgetKeysReleasedElsewhere() {
    const auto down = x11::keysDown();
    if (!down) return;
    std::erase_if(held_, [&down](const auto& entry) { return entry.first < 256 && !(*down)[entry.first]; });
  }

  static constexpr quint32 kNoScanCode = 0x80000000u;
  // The keys down, by X key code (or Qt key, for events that carry none), and the window each one's
  // press went to.
  std::map<quint32, QPointer<QWidget>> held_;
  // The button that took the Space press. A plain widget pointer: the focus leaves a button while it is
  // destroyed, when it is no longer a button, and a button pointer would be cast to one.
  QPointer<QWidget> spaceButton_;
};

}  // namespace

std::unique_ptr<QObject> routeKeys() {
  auto router = std::make_unique<KeyRouter>();
  qApp->installEventFilter(router.get());
  qApp->installNativeEventFilter(router.get());
  x11::askForDetectableAutoRepeat();
  return router;
}

}  // namespace rt
