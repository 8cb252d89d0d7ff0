// The one-instance rule (see single_instance.h).
#include "single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <dwhost/profile.h>

namespace dwgui {
namespace {
// Makes sure a second start hands over to the running copy through a local socket.
// NotifyRunningCopy connects as a client and sends a short request; the copy that called Listen
// reads it and emits Activate, to which the application can answer with BringToFront.
// NotifyRunningCopy must come before Listen, because Listen removes a socket it cannot bind and
// would take the name from a live copy.
constexpr int kConnectTimeoutMs = 500;
const char kActivateRequest[] = "activate\n";
}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, [this] {
    // Takes every connection that is waiting. Each socket deletes itself once its client
    // disconnects.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->readAll().contains("activate")) emit Activate();
      });
    }
  });
}

SingleInstance::~SingleInstance() { server_->close(); }

QString SingleInstance::SocketPath() {
  QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (folder.isEmpty()) folder = QString::fromStdString(dwhost::RuntimeDirectory());
  if (!QDir(folder).exists() && QDir().mkpath(folder)) {
    // A runtime folder is private to its user.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return QDir(folder).filePath(QStringLiteral("Discwright"));
}

bool SingleInstance::NotifyRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kActivateRequest);
  // The socket is destroyed on return, so the request is given up to half a second to leave first.
  // The answer is true either way, since a connection already proves that another copy runs.
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen() {
  const QString path = SocketPath();
  // The access option only takes effect when listening starts, so it is set first. It limits the
  // socket to the same user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (server_->listen(path)) return true;
  // A socket left behind by a copy that ended without closing it.
  QLocalServer::removeServer(path);
  return server_->listen(path);
}

void BringToFront(QWidget* window) {
  if (window == nullptr) return;
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
  // The modal dialog is raised after its window, which would otherwise cover it, and it is the one
  // that can take input.
  QWidget* popup = QApplication::activeModalWidget();
  if (popup != nullptr && popup != window) {
    popup->raise();
    popup->activateWindow();
  }
}

}  // namespace dwgui
