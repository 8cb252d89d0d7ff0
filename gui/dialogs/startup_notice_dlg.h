// CStartupNoticeDlg: the notice shown at start-up (unless switched off), with the INTRO.BMP
// picture on the left, the recommendations and a warning about copying protected works on the
// right, and a check box against showing it again.
#pragma once

#include <QDialog>

#include "app/dib.h"

class QCheckBox;
class QFrame;
class QPushButton;

class CStartupNoticeDlg : public QDialog {
  Q_OBJECT
 public:
  // Template 204: the Windows 95 notice (also recommends switching Auto Insert Notification
  // off); template 223: the shorter notice of the other platforms.
  static constexpr int kTemplateWin95 = 204;
  static constexpr int kTemplateOther = 223;

  CStartupNoticeDlg(int templateId, int platform, QWidget* parent = nullptr);

  // Loads INTRO.BMP from the folder of programPath, else from the installed data folder
  // (<folder>/../share/discwright); 1 when loaded. On 0, PicturePath() holds the path beside
  // the program.
  int LoadPicture(const QString& programPath);
  QString PicturePath() const { return picturePath_; }
  // 1: show the notice at the next start, 0: do not.
  int ShowAgain() const { return showAgain_; }
  QCheckBox* DontShowBox() const { return dontShow_; }
  // The picture rectangle as the notice computes it when painting.
  QRect PictureRect() const;
  const CDIB& Picture() const { return picture_; }

 private:
  void PressOk();

  int platform_;
  CDIB picture_;
  QString picturePath_;
  int showAgain_ = 1;
  QPushButton* ok_;
  QFrame* recommendations_;
  QCheckBox* dontShow_;
};
