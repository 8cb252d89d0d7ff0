// The one icon painter of the program: every picture drawn in code (the program and tool bar
// icons, the panes' icon set) is a drawing routine on a 32-unit grid that this painter renders
// at whatever pixel size a view, a tool bar or the window decoration asks for, so the pictures
// stay sharp at 16 x 16, 32 x 32 and on scaled displays. The recordable disc that several
// pictures show is drawn here too, in the look each set gives it.
#pragma once

#include <QColor>
#include <QGradient>
#include <QIcon>
#include <QPen>
#include <QPointF>

#include <functional>

class QPainter;

namespace dwgui {

// Draws a picture on the 32-unit grid; `selected` is true for the form a view shows for its
// selected item (QIcon::Selected).
using IconDrawing = std::function<void(QPainter& painter, bool selected)>;

// An icon rendered from a drawing; the disabled form is the same picture at `disabledOpacity`.
QIcon DrawnIcon(IconDrawing draw, double disabledOpacity);

// How a recordable disc is drawn: the silver face, a rainbow sheen, the rim and the hub with
// its centre hole. Ratios are of the disc's radius.
struct DiscLook {
  QGradientStops face;  // a radial gradient from the centre to the rim
  QPen rim;
  double sheenAngle = 0;  // where the conical sheen starts, in degrees
  QGradientStops sheen;
  double sheenRatio = 0.9;
  QPen hubEdge;
  QColor hub;
  double hubRatio = 0.3;
  double holeRatio = 0.12;
};
void PaintDisc(QPainter& painter, QPointF centre, double radius, const DiscLook& look);

}  // namespace dwgui
