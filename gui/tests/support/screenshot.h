// The screenshot programs' way of taking a picture: an offscreen grab of a widget saved as
// NAME.png in a folder.
#pragma once

#include <QString>

class QWidget;

namespace dwtest {

// Grabs the widget as it stands (after the pending paints) into folder/name.png.
void GrabPicture(QWidget& widget, const QString& folder, const QString& name);
// Sizes a window to its contents, shows it, grabs it and hides it again.
void SavePicture(QWidget& widget, const QString& folder, const QString& name);

}  // namespace dwtest
