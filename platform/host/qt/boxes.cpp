// Message boxes, the alarm and the help window.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

#include "platform/host/qt/mnemonics.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

// Styles of the window services' message boxes.
constexpr ULONG IconAsterisk = 0x0010;
constexpr ULONG IconQuestion = 0x0020;
constexpr ULONG IconExclamation = 0x0040;
constexpr ULONG IconHand = 0x0080;
constexpr ULONG SystemModal = 0x0100;
// Answers.
constexpr ULONG AnswerOk = 1;
constexpr ULONG AnswerCancel = 2;
constexpr ULONG AnswerYes = 3;
constexpr ULONG AnswerNo = 4;

QMessageBox::Icon IconOf(ULONG style) {
  if (style & IconHand) return QMessageBox::Critical;
  if (style & IconExclamation) return QMessageBox::Warning;
  if (style & IconQuestion) return QMessageBox::Question;
  if (style & IconAsterisk) return QMessageBox::Information;
  return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole RoleOf(ULONG answer) {
  switch (answer) {
    case AnswerYes:
      return QMessageBox::YesRole;
    case AnswerNo:
      return QMessageBox::NoRole;
    case AnswerCancel:
      return QMessageBox::RejectRole;
    default:
      return QMessageBox::AcceptRole;
  }
}

// What Esc and the close box answer: Cancel, else No, else the only button.
ULONG EscapeAnswerOf(const HostMessageBox& box) {
  ULONG answer = box.buttons.empty() ? AnswerOk : box.buttons.front().answer;
  for (const HostButton& button : box.buttons) {
    if (button.answer == AnswerCancel) return AnswerCancel;
    if (button.answer == AnswerNo) answer = AnswerNo;
  }
  return answer;
}

// Places a box again whenever its size changes.
class BoxPlacer : public QObject {
 public:
  BoxPlacer(QObject* box, std::function<void()> place) : QObject(box), place_(std::move(place)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) place_();
    return false;
  }

 private:
  std::function<void()> place_;
};

}  // namespace

QMessageBox* MakeMessageBox(QtHost& host, const HostMessageBox& box, QWidget* parent) {
  auto* shown = new QMessageBox(IconOf(box.style), QString::fromStdString(box.caption),
                                QString::fromStdString(box.text), QMessageBox::NoButton, parent);
  shown->setTextFormat(Qt::PlainText);
  const ULONG escape = EscapeAnswerOf(box);
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const HostButton& each = box.buttons[i];
    QPushButton* button =
        shown->addButton(QString::fromStdString(ToQtMnemonics(each.text)), RoleOf(each.answer));
    button->setProperty("quorb.answer", QVariant::fromValue<uint>(each.answer));
    if (i == 0) shown->setDefaultButton(button);
    if (each.answer == escape) shown->setEscapeButton(button);
  }
  // System-modal boxes hold the whole program; the others their owner's window, if any.
  if (box.style & SystemModal) {
    shown->setWindowModality(Qt::ApplicationModal);
  } else {
    shown->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
  }
  const uint64_t ticket = box.ticket;
  // The window that was active gets the focus back when the box goes, owner or not.
  QPointer<QWidget> active = QApplication::activeWindow();
  QObject::connect(shown, &QMessageBox::finished, shown, [&host, shown, ticket, escape, active] {
    QAbstractButton* clicked = shown->clickedButton();
    const ULONG answer = clicked ? clicked->property("quorb.answer").toUInt() : escape;
    shown->deleteLater();
    if (active && active != shown) active->activateWindow();
    if (host.input()) host.input()->messageBoxAnswered(ticket, answer);
  });
  return shown;
}

void QtHost::showMessageBox(const HostMessageBox& box) {
  later([this, box] { openBox(box); });
}

void QtHost::closeMessageBox(uint64_t ticket) {
  later([this, ticket] { closeBox(ticket); });
}

void QtHost::openBox(const HostMessageBox& box) {
  QWidget* parent = nullptr;
  const HWND desktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
  if (box.owner && box.owner != desktop) parent = topLevelWidgetOf(box.owner);
  QMessageBox* shown = MakeMessageBox(*this, box, parent);
  log("box " + box.text);
  boxes_[box.ticket] = shown;
  QObject::connect(shown, &QObject::destroyed, this,
                   [this, ticket = box.ticket] { boxes_.erase(ticket); });
  // A box takes its size as it is shown and may take another once its layout has settled;
  // whenever its size changes it goes over its owner (or the active window) again. Boxes
  // have no size border, so a person never changes their size.
  QPointer<QWidget> over = OwnerWidgetFor(*this, box.owner, shown);
  auto placeOver = [shown, over] {
    if (over && over->isVisible()) shown->setGeometry(GeometryOver(*over, *shown));
  };
  shown->installEventFilter(new BoxPlacer(shown, placeOver));
  shown->show();
  placeOver();
  shown->raise();
  shown->activateWindow();
}

void QtHost::closeBox(uint64_t ticket) {
  auto found = boxes_.find(ticket);
  if (found == boxes_.end()) return;
  QPointer<QMessageBox> box = found->second;
  boxes_.erase(found);
  if (!box) return;
  // Taken away unanswered: no answer goes back.
  QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
  box->hide();
  box->deleteLater();
}

void QtHost::alarm(ULONG) {
  later([] { QApplication::beep(); });
}

void QtHost::showHelp(const HostHelpPanel& panel) {
  later([this, panel] { openHelp(panel); });
}

void QtHost::openHelp(const HostHelpPanel& panel) {
  if (!help_) {
    help_ = new QTextBrowser;
    help_->setAttribute(Qt::WA_DeleteOnClose);
    help_->resize(560, 420);
  }
  help_->setWindowTitle(QString::fromStdString(panel.windowTitle));
  help_->setPlainText(QString::fromStdString(panel.title + "\n\n" + panel.text));
  help_->show();
  help_->raise();
  help_->activateWindow();
}
