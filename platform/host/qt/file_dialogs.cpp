// The dialog for choosing a file to open, and files dropped on the program's windows.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

#include "platform/host/qt/qt_host_impl.h"

namespace {

// The first local file of a drag, or an empty text.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    // Web addresses are passed over, so a link followed by a local file still yields the file.
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

void QtHost::showFileDialog(const HostFileDialog& dialog) {
  // The lambda holds a copy of the description, since on another thread it is queued and runs
  // after this call has returned.
  later([this, dialog] { openFileDialog(dialog); });
}

void QtHost::openFileDialog(const HostFileDialog& dialog) {
  QWidget* parent = dialog.owner ? topLevelWidgetOf(dialog.owner) : nullptr;
  QString filter = QString::fromStdString(dialog.filter);
  // Qt separates filters with ";;": "*.txt" becomes "*.txt;;*", which adds a choice showing every
  // file.
  if (!filter.isEmpty()) filter = filter + ";;*";
  auto* shown = new QFileDialog(parent, QString::fromStdString(dialog.title), QString(), filter);
  shown->setAttribute(Qt::WA_DeleteOnClose);
  shown->setFileMode(QFileDialog::ExistingFile);
  shown->setAcceptMode(QFileDialog::AcceptOpen);
  log("file dialog " + dialog.title);
  // Cancelling is answered too, with chosen false and an empty path. The ticket is copied because
  // the dialog reference need not outlive this function.
  QObject::connect(shown, &QFileDialog::finished, shown, [this, shown, ticket = dialog.ticket](int result) {
    const QStringList files = shown->selectedFiles();
    const bool chosen = result == QDialog::Accepted && !files.isEmpty();
    const std::string path = chosen ? files.front().toStdString() : std::string();
    if (input_) input_->fileDialogAnswered(ticket, chosen, path);
  });
  // Returns at once; the answer comes later through finished.
  shown->open();
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers the drop only to a widget that accepted the drag here.
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void WindowWidget::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  if (host_.input()) host_.input()->fileDropped(window_, path.toStdString());
}
