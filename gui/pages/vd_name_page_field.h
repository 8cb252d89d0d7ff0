// The character check shared by the two volume descriptor pages: every change the user makes
// to one of a page's edit fields is checked against that field's character set and width; the
// first character that is not allowed is removed after its message.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QLineEdit;

namespace dwgui {

class CVDFieldSet : public QObject {
  Q_OBJECT
 public:
  explicit CVDFieldSet(QObject* parent = nullptr) : QObject(parent) {}
  // Adds a field: its edit control, the page value it stands for, its width, its characters,
  // the message shown for a character outside them, and whether letters are made upper case
  // as they are typed.
  void Add(QLineEdit* edit, QString* value, int maximum, const char* allowed, int message,
           bool upperCase);
  // The controls take the values (this starts no check).
  void Refresh();
  // The check of one field after the user changed it.
  void Check(size_t index);

 private:
  struct Field {
    QLineEdit* edit;
    QString* value;
    QString lastFull;  // the last content the field had at exactly its width
    int maximum;
    QString allowed;
    int message;
    bool upperCase;
  };
  std::vector<Field> fields_;
};

}  // namespace dwgui
