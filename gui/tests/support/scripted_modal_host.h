// A modal host for tests: every dialog the program runs is answered from a script instead of
// waiting for a user. Each scripted answer names the dialog it expects by object name; message
// boxes without a script entry answer with their default button and are recorded, any other
// dialog without one is recorded as unexpected and rejected.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

#include "app/modal_host.h"

namespace dwtest {

class ScriptedModalHost : public dwgui::ModalHost {
 public:
  using Answer = std::function<int(QDialog&)>;

  struct Shown {
    QString objectName;
    QString title;
    QString text;  // a message box's text
  };

  ScriptedModalHost();
  ~ScriptedModalHost() override;

  // Queues the answer for the next dialog, which must carry objectName.
  void Expect(const QString& objectName, Answer answer);
  int Run(QDialog& dialog) override;

  const QList<Shown>& shown() const { return shown_; }
  const QStringList& unexpected() const { return unexpected_; }
  bool AllAnswered() const { return script_.empty(); }
  // Texts of the message boxes shown so far.
  QStringList MessageTexts() const;
  // A hook run on every dialog before it is answered (screenshots use it).
  std::function<void(QDialog&)> onShow;

  // Common answers.
  static Answer Accept();
  static Answer Reject();
  // A message box button: IDOK, IDYES, IDNO, IDCANCEL.
  static Answer Button(int answer);
  // A file dialog: the path typed in, then OK.
  static Answer File(const QString& path);

 private:
  struct Entry {
    QString objectName;
    Answer answer;
  };
  std::deque<Entry> script_;
  QList<Shown> shown_;
  QStringList unexpected_;
};

}  // namespace dwtest
