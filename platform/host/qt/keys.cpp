// Keys: the ones the services act on (function keys, Enter, Esc, the context-menu key) go to
// them from wherever the focus is inside a window of theirs; every other key stays with Qt
// (typing, Tab, the menu bar's mnemonics).
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "platform/host/qt/qt_host_impl.h"

namespace {

// The services' virtual keys: VK_ENTER 0x10, VK_ESC 0x11, VK_CONTEXTMENU 0x12, VK_F1 0x20 on.
constexpr ULONG Enter = 0x10;
constexpr ULONG Escape = 0x11;
constexpr ULONG ContextMenuKey = 0x12;
constexpr ULONG FirstFunctionKey = 0x20;
constexpr ULONG FirstControlLetter = 0x40;  // VK_CTRL_A

}  // namespace

bool VirtualKeyOf(int qtKey, ULONG* virtualKey) {
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    *virtualKey = FirstFunctionKey + static_cast<ULONG>(qtKey - Qt::Key_F1);
    return true;
  }
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      *virtualKey = Enter;
      return true;
    case Qt::Key_Escape:
      *virtualKey = Escape;
      return true;
    case Qt::Key_Menu:
      *virtualKey = ContextMenuKey;
      return true;
    default:
      return false;
  }
}

QString KeyNameOf(ULONG virtualKey) {
  int qtKey = 0;
  if (virtualKey >= FirstFunctionKey && virtualKey < FirstFunctionKey + 24) {
    qtKey = Qt::Key_F1 + static_cast<int>(virtualKey - FirstFunctionKey);
  } else if (virtualKey == Enter) {
    qtKey = Qt::Key_Return;
  } else if (virtualKey == Escape) {
    qtKey = Qt::Key_Escape;
  } else if (virtualKey == ContextMenuKey) {
    qtKey = Qt::Key_Menu;
  } else if (virtualKey >= FirstControlLetter && virtualKey < FirstControlLetter + 26) {
    qtKey = Qt::CTRL | (Qt::Key_A + static_cast<int>(virtualKey - FirstControlLetter));
  } else {
    return QString();
  }
  return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    SelectOnOpeningFocus(watched, static_cast<QFocusEvent*>(event));
    return false;
  }
  if (event->type() != QEvent::KeyPress || !input_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Menus and message boxes handle their own keys.
  if (!widget || qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget) ||
      qobject_cast<QMessageBox*>(widget->window())) {
    return false;
  }
  ULONG virtualKey = 0;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool controlLetter = (key->modifiers() & Qt::ControlModifier) &&
                             !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) &&
                             key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
  // An entry field keeps its own control keys (copy, paste, select all).
  if (controlLetter && qobject_cast<QLineEdit*>(widget)) return false;
  if (controlLetter) {
    virtualKey = FirstControlLetter + static_cast<ULONG>(key->key() - Qt::Key_A);
  } else if (!VirtualKeyOf(key->key(), &virtualKey)) {
    return false;
  }
  HWND window = WindowOfWidget(widget);
  if (!window) return false;
  if (logging()) log("key " + std::to_string(virtualKey));
  input_->keyPressed(window, virtualKey);
  return true;
}
