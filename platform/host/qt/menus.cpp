// Menus: a frame's menu bar and the popup menu, each action carrying its item's id.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/host/qt/mnemonics.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

// The item's text; a command with an accelerator shows its key in the menu's key column,
// which Qt takes from the text after a tab.
QString TextOf(const HostMenuItem& item) {
  QString text = QString::fromStdString(ToQtMnemonics(item.text));
  // An accelerator of 0x22 shows as "F3"; a key KeyNameOf does not know gives an empty name, and
  // then no tab is added.
  const QString key = item.acceleratorKey ? KeyNameOf(item.acceleratorKey) : QString();
  if (!key.isEmpty()) text += QLatin1Char('\t') + key;
  return text;
}

QAction* CommandAction(QtHost& host, HWND menu, const HostMenuItem& item, QObject* parent) {
  auto* action = new QAction(TextOf(item), parent);
  action->setData(QVariant::fromValue<uint>(item.id));
  // Copied, as the item may be gone by the time the action is triggered.
  const ULONG id = item.id;
  QObject::connect(action, &QAction::triggered, action, [&host, menu, id] {
    if (host.input()) host.input()->menuItemChosen(menu, id);
  });
  return action;
}

}  // namespace

void FillMenu(QtHost& host, HWND menu, const std::vector<HostMenuItem>& items, QMenu* into) {
  for (const HostMenuItem& item : items) {
    if (item.separator) {
      into->addSeparator();
    } else if (!item.submenu.empty()) {
      QMenu* submenu = into->addMenu(TextOf(item));
      // Nested items report the same menu handle as the outermost level, so only the id tells them
      // apart.
      FillMenu(host, menu, item.submenu, submenu);
    } else {
      into->addAction(CommandAction(host, menu, item, into));
    }
  }
}

QMenuBar* MakeMenuBar(QtHost& host, HWND menu, const std::vector<HostMenuItem>& items,
                      QWidget* frame) {
  auto* bar = new QMenuBar(frame);
  for (const HostMenuItem& item : items) {
    if (item.separator) {
      bar->addSeparator();
    } else if (!item.submenu.empty()) {
      FillMenu(host, menu, item.submenu, bar->addMenu(TextOf(item)));
    } else {
      bar->addAction(CommandAction(host, menu, item, bar));
    }
  }
  // A child added to a frame that is already on the screen stays hidden until shown, as when apply
  // makes the bar again.
  bar->show();
  return bar;
}

void QtHost::popupMenu(const HostPopupMenu& popup) {
  later([this, popup] { openPopupMenu(popup); });
}

void QtHost::openPopupMenu(const HostPopupMenu& popup) {
  // One popup at a time: the earlier one closes, and its delete-on-close attribute then frees it.
  if (popup_) popup_->close();
  auto* menu = new QMenu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // destroy() compares this property with the window being destroyed, to close a popup whose menu
  // goes away.
  menu->setProperty("quorb.menu",
                    QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(popup.menu)));
  FillMenu(*this, popup.menu, popup.items, menu);
  popup_ = menu;
  const QRect area = desktop();
  // The position is mirrored within the whole desktop, whose corner need not be at 0,0: with the
  // area at x -1920 and 1080 high, the point 10,0 opens at x -1910, 1079 rows below the area's
  // top.
  const TopDownPoint at = ToTopDown(popup.position, area.height());
  menu->popup(QPoint(area.x() + at.x, area.y() + at.y));
}
