#include "platform/host/qt/test_support/session_playback.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

bool QtRequestSessionSave(Host&) {
  // Qt makes its one session manager a child of the application.
  QSessionManager* manager = qGuiApp->findChild<QSessionManager*>();
  if (!manager) return false;
  emit qGuiApp->commitDataRequest(*manager);
  emit qGuiApp->saveStateRequest(*manager);
  return true;
}

void QtEndSession(Host&) { QCoreApplication::postEvent(qGuiApp, new QEvent(QEvent::Quit)); }
