// The two dialogs of File, Create CD Image: the kind of disc (template 152) and, for a CD-ROM,
// whether to work with an index file of folders and files or with .ISO files, and the naming
// convention (template 172).
#pragma once

#include <QDialog>

#include <dwlayout.h>

class QListWidget;
class QRadioButton;

// Template 152, "Create CD Image".
class CCreateImageDlg : public QDialog {
  Q_OBJECT
 public:
  // platform decides the naming preset of the follow-up dialog.
  explicit CCreateImageDlg(int platform, QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }
  // What OK made of the choice: the disc mode and whether the layout gets a tree track.
  eDiscMode Mode() const { return mode_; }
  int WithTree() const { return withTree_; }
  // 1 Joliet, 2 ISO 9660 (valid when WithTree() is 1).
  int Naming() const { return naming_; }
  void PressOk();

 private:
  int platform_;
  QListWidget* list_;
  eDiscMode mode_ = DM_CDROM;
  int withTree_ = 0;
  int naming_ = 1;
};

// Template 172, "File, Create CD Image".
class CFileCreateImageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFileCreateImageDlg(int platform, QWidget* parent = nullptr);
  // The two choices as bytes: index file 1 / image files 2; Joliet 1 / ISO 9660 2.
  int WorkChoice() const;
  int NamingChoice() const;

 private:
  QRadioButton* indexFile_;
  QRadioButton* isoFiles_;
  QRadioButton* joliet_;
  QRadioButton* iso9660_;
};
