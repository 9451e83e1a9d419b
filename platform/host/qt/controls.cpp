// The dialog controls: static texts, static icons, entry fields and push buttons.
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/host/qt/mnemonics.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

// Control styles of the templates: DT_CENTER 0x0020, DT_RIGHT 0x0040, DT_VCENTER 0x0080,
// BS_DEFAULT 0x0800.
constexpr ULONG CentredText = 0x0020;
constexpr ULONG RightText = 0x0040;
constexpr ULONG VerticallyCentredText = 0x0080;
constexpr ULONG DefaultButton = 0x0800;

Qt::Alignment AlignmentOf(ULONG style) {
  Qt::Alignment alignment = Qt::AlignLeft;
  if (style & CentredText) alignment = Qt::AlignHCenter;
  if (style & RightText) alignment = Qt::AlignRight;
  return alignment | ((style & VerticallyCentredText) ? Qt::AlignVCenter : Qt::AlignTop);
}

}  // namespace

QImage IconImage(const HostWindow& window) {
  QImage image(window.iconWidth, window.iconHeight, QImage::Format_ARGB32);
  for (int y = 0; y < window.iconHeight; ++y) {
    // The artwork's rows count from the bottom.
    const uint32_t* in =
        window.iconPixels + static_cast<size_t>(window.iconHeight - 1 - y) * window.iconWidth;
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < window.iconWidth; ++x) {
      out[x] = in[x] == window.iconTransparent ? 0u : (in[x] | 0xFF000000u);
    }
  }
  return image;
}

void SelectOnOpeningFocus(QObject* watched, QFocusEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return;
  QWidget* dialog = widget->window();
  if (!dialog->property("quorb.selectOnFocus").toBool()) return;
  // Only the first focus counts, whichever widget takes it.
  dialog->setProperty("quorb.selectOnFocus", false);
  auto* field = qobject_cast<QLineEdit*>(widget);
  if (!field || event->reason() == Qt::MouseFocusReason) return;
  // Queued: the field's own handling of this focus comes after the filter and would leave no
  // selection.
  QTimer::singleShot(0, field, [field] { field->selectAll(); });
}

QIcon WindowIcon(const HostWindow& window) {
  const QImage artwork = IconImage(window);
  QIcon icon;
  for (const int size : {QUORB_ICON_SIZES}) {
    if (artwork.width() <= 0 || size % artwork.width() != 0 || artwork.width() != artwork.height())
      continue;
    icon.addPixmap(QPixmap::fromImage(
        artwork.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  }
  if (icon.isNull()) icon.addPixmap(QPixmap::fromImage(artwork));
  return icon;
}

QWidget* MakeControlWidget(QtHost& host, const HostWindow& control, QWidget* parent) {
  QWidget* widget = nullptr;
  const HWND window = control.window;
  switch (control.kind) {
    case HostWindowKind::staticIcon: {
      auto* label = new QLabel(parent);
      if (control.iconPixels) label->setPixmap(QPixmap::fromImage(IconImage(control)));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case HostWindowKind::entryField: {
      auto* field = new QLineEdit(parent);
      QObject::connect(field, &QLineEdit::textEdited, field, [&host, window](const QString& text) {
        if (host.input()) host.input()->textEdited(window, text.toStdString());
      });
      widget = field;
      break;
    }
    case HostWindowKind::pushButton: {
      auto* button = new QPushButton(parent);
      // Enter reaches the services, which press the default button; Qt's own default
      // handling stays out of it.
      button->setAutoDefault(false);
      button->setDefault((control.style & DefaultButton) != 0);
      QObject::connect(button, &QPushButton::clicked, button, [&host, window] {
        if (host.input()) host.input()->buttonPressed(window);
      });
      widget = button;
      break;
    }
    case HostWindowKind::staticText:
    default: {
      auto* label = new QLabel(parent);
      label->setAlignment(AlignmentOf(control.style));
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
  }
  MarkWidget(widget, window);
  widget->setFont(host.fontFor(control.font));
  return widget;
}

void ApplyControl(QtHost& host, QWidget* widget, const HostWindow& control) {
  const QString text = QString::fromStdString(control.text);
  // The diagnostic log shows what each text control reads, by its id.
  if (host.logging() && (control.kind == HostWindowKind::entryField ||
                         control.kind == HostWindowKind::staticText)) {
    const auto* field = qobject_cast<QLineEdit*>(widget);
    const auto* label = qobject_cast<QLabel*>(widget);
    if ((field && field->text() != text) || (label && label->text() != text)) {
      host.log("text " + std::to_string(control.id) + " " + control.text);
    }
  }
  if (auto* field = dynamic_cast<QLineEdit*>(widget)) {
    // The person's own typing comes back from the services unchanged; leave the cursor be.
    if (field->text() != text) field->setText(text);
  } else if (auto* button = dynamic_cast<QPushButton*>(widget)) {
    button->setText(QString::fromStdString(ToQtMnemonics(control.text)));
  } else if (auto* label = dynamic_cast<QLabel*>(widget);
             label && control.kind == HostWindowKind::staticText) {
    if (label->text() != text) label->setText(text);
  }
  widget->setVisible(control.visible);
}
