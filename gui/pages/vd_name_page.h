// CVDNamePage: the "Names" page of the data track's sheet: the text identifiers of the
// track's ISO 9660 volume descriptor, checked against their character sets as they are typed.
#pragma once

#include <QString>

#include <dwlayout.h>

#include "pages/prop_sheet.h"

class QLineEdit;

namespace dwgui {
class CVDFieldSet;
}

class CVDNamePage : public CPropPage {
  Q_OBJECT
 public:
  // The fields, in the page's order.
  enum Field {
    kSystem,
    kPreparer,
    kVolume,
    kVolumeSet,
    kPublisher,
    kApplication,
    kAbstractName,
    kAbstractExt,
    kCopyrightName,
    kCopyrightExt,
    kBiblioName,
    kBiblioExt,
    kFieldCount
  };

  explicit CVDNamePage(QWidget* parent = nullptr);
  // Fills the values from the record; an empty volume name becomes SESSION_n, n asked of the
  // drive (the drive access layer must be open).
  void LoadVolDesc(const tagIsoVolumeDescriptor& desc);
  void SaveVolDesc(tagIsoVolumeDescriptor& desc);
  void OnInitDialog() override;

  QString m_values[kFieldCount];
  QLineEdit* FieldEdit(Field field) const { return edits_[field]; }

 private:
  QLineEdit* edits_[kFieldCount] = {};
  dwgui::CVDFieldSet* check_;
};

namespace dwgui {
// The session number the next recording makes, as the default volume name uses it: 1 when the
// drive is not ready or cannot tell.
int NextSessionNumber();
}  // namespace dwgui
