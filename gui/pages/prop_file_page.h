// CPropFilePage: the "General" page of a folder's or file's sheet: name and source (read
// only), date and time (changed only through the two up-down controls, which act on the field
// of their row that last had the focus) and the hidden flag.
#pragma once

#include <QString>
#include <QWidget>

#include <ctime>

#include <dwlayout.h>

#include "pages/prop_sheet.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

// An up-down control attached to one number field at a time; it wraps around at the ends of
// its range.
class CUpDownCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CUpDownCtrl(QWidget* parent = nullptr);
  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  QLineEdit* Buddy() const { return buddy_; }
  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  // One step up (+1) or down (-1) on the buddy.
  void Step(int delta);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 private:
  QLineEdit* buddy_ = nullptr;
  int lower_ = 0, upper_ = 100;
  QToolButton* up_;
  QToolButton* down_;
};

class CPropFilePage : public CPropPage {
  Q_OBJECT
 public:
  enum Field { kMonth, kDay, kYear, kHour, kMinute, kSecond, kFieldCount };

  explicit CPropFilePage(QWidget* parent = nullptr);
  void LoadFindData(const _vfsfinddata_t& data);
  void SaveFindData(_vfsfinddata_t& data);
  void OnInitDialog() override;

  QString m_name;
  std::tm m_time{};
  bool m_hidden = false;
  QString m_source;

  QLineEdit* FieldEdit(Field field) const { return fields_[field]; }
  CUpDownCtrl* DateSpin() const { return dateSpin_; }
  CUpDownCtrl* TimeSpin() const { return timeSpin_; }
  QCheckBox* HiddenBox() const { return hidden_; }
  // What the page does when a field receives the focus: its row's up-down control takes it.
  void AttachSpin(Field field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadBack();
  QLineEdit* nameEdit_;
  QLineEdit* sourceEdit_;
  QLineEdit* fields_[kFieldCount] = {};
  CUpDownCtrl* dateSpin_;
  CUpDownCtrl* timeSpin_;
  QCheckBox* hidden_;
};
