// The one-instance rule: a local socket named "Discwright" in the user's runtime folder. The
// first copy listens on it; a later start connects, asks the running copy to come to the front
// (with its open dialog) and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace dwgui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket's path: $XDG_RUNTIME_DIR/Discwright, else the host layer's runtime folder.
  static QString SocketPath();
  // True when another copy answered (it has been asked to come to the front).
  static bool NotifyRunningCopy();
  // Starts listening; false when the socket cannot be made.
  bool Listen();

 signals:
  // Another start asked this copy to come to the front.
  void Activate();

 private:
  QLocalServer* server_;
};

// Brings a window to the front: restored when minimised, and its open modal dialog, when it
// has one, in front of it.
void BringToFront(QWidget* window);

}  // namespace dwgui
