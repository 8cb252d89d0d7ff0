// Icons drawn with QPainter (see app_icons.h). Every picture is drawn on a 32-unit grid; the
// program's icon painter (icon_painter.h) renders it at the sizes tool bars and window
// decorations ask for.
#include "app_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "res/icon_painter.h"

namespace dwgui {
namespace {

// How faint a tool bar picture is drawn while its command is unavailable.
constexpr double kDisabledOpacity = 0.35;

// Adapts a painter that takes only QPainter to the callback DrawnIcon expects. The bool argument
// is ignored, so a picture has a single form, and its unavailable look comes from the opacity
// alone.
QIcon Drawn(std::function<void(QPainter&)> paint) {
  return DrawnIcon([paint = std::move(paint)](QPainter& p, bool) { paint(p); }, kDisabledOpacity);
}

// A recordable disc: silver face, a coloured data ring and the centre hole.
void Disc(QPainter& p, QPointF centre, double radius) {
  // The look is built once, on the first disc, and shared by all of them. Gradient stops and
  // ratios are fractions rather than grid units, which lets one look serve the radii 14.5, 12.5
  // and 9 used below.
  static const DiscLook look = [] {
    DiscLook l;
    l.face = {{0.0, QColor(250, 250, 252)},
              {0.55, QColor(205, 214, 228)},
              {0.8, QColor(170, 196, 232)},
              {1.0, QColor(150, 160, 190)}};
    l.rim = QPen(QColor(90, 96, 120), 1.2);
    l.sheenAngle = 30;
    l.sheen = {{0.0, QColor(255, 255, 255, 0)},    {0.15, QColor(255, 230, 150, 150)},
               {0.3, QColor(150, 230, 255, 120)},  {0.5, QColor(255, 255, 255, 0)},
               {0.65, QColor(255, 180, 220, 120)}, {1.0, QColor(255, 255, 255, 0)}};
    l.sheenRatio = 0.92;
    l.hubEdge = QPen(QColor(110, 116, 140), 1.0);
    l.hub = QColor(235, 238, 244);
    l.hubRatio = 0.3;
    l.holeRatio = 0.12;
    return l;
  }();
  PaintDisc(p, centre, radius, look);
}

// The outline cuts off the top right corner by 30 percent of the width, 5.7 units on a page 19
// wide. The folded flap is then painted over it as a second path.
void Page(QPainter& p, QRectF r) {
  QPainterPath path;
  const double fold = r.width() * 0.3;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(QColor(80, 86, 100), 1.3));
  p.setBrush(Qt::white);
  p.drawPath(path);
  // Left open on purpose of its shape: filling closes the triangle by itself, while the pen draws
  // only the two inner edges. The slanted edge is already part of the outline.
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  p.setBrush(QColor(220, 224, 232));
  p.drawPath(corner);
}

void Arrow(QPainter& p, QPointF tip, bool down, QColor colour) {
  // Painter y grows downwards, so with d = 1 the shaft lies below the tip and the arrow points up.
  // For a down arrow with its tip at (24, 16) the shaft ends at y = 4; for an up arrow with its
  // tip at (24, 3) it ends at y = 15. Both reach 6 units to either side.
  const double d = down ? -1 : 1;
  QPainterPath path;
  path.moveTo(tip);
  path.lineTo(tip.x() - 6, tip.y() + 6 * d);
  path.lineTo(tip.x() - 2.5, tip.y() + 6 * d);
  path.lineTo(tip.x() - 2.5, tip.y() + 12 * d);
  path.lineTo(tip.x() + 2.5, tip.y() + 12 * d);
  path.lineTo(tip.x() + 2.5, tip.y() + 6 * d);
  path.lineTo(tip.x() + 6, tip.y() + 6 * d);
  path.closeSubpath();
  p.setPen(QPen(colour.darker(150), 1.0));
  p.setBrush(colour);
  p.drawPath(path);
}

// The letters drawn into pictures.
QFont PictureFont(int pixelSize) {
  QFont font(QStringLiteral("Sans"));
  font.setBold(true);
  // A pixel size is measured in the painter's own units, so letters scale with the picture; a
  // point size would depend on the device's resolution.
  font.setPixelSize(pixelSize);
  return font;
}

// The letter height follows the radius and is cut to a whole number: radius 7 gives 10, 8 gives 12
// and 13 gives 19. The text is centred in the square around the circle.
void Badge(QPainter& p, QPointF centre, double r, QColor colour, const QString& text) {
  p.setPen(QPen(colour.darker(140), 1.0));
  p.setBrush(colour);
  p.drawEllipse(centre, r, r);
  p.setFont(PictureFont(static_cast<int>(r * 1.5)));
  // Text is drawn with the pen, so the outline colour has to be replaced after the circle.
  p.setPen(Qt::white);
  p.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, text);
}

// The back with its tab is painted first and the leaning front over it. Both share the corners (3,
// 26) and (28, 26), so they meet along the bottom edge.
void Folder(QPainter& p) {
  QPainterPath back;
  back.moveTo(3, 9);
  back.lineTo(11, 9);
  back.lineTo(14, 12);
  back.lineTo(28, 12);
  back.lineTo(28, 26);
  back.lineTo(3, 26);
  back.closeSubpath();
  p.setPen(QPen(QColor(150, 110, 20), 1.2));
  p.setBrush(QColor(240, 196, 80));
  p.drawPath(back);
  QPainterPath front;
  front.moveTo(3, 26);
  front.lineTo(7, 15);
  front.lineTo(31, 15);
  front.lineTo(28, 26);
  front.closeSubpath();
  p.setBrush(QColor(252, 218, 110));
  p.drawPath(front);
}

// Later shapes cover earlier ones. The slot is painted in the body colour on top of the light
// plate, which makes it look like an opening.
void Floppy(QPainter& p) {
  p.setPen(QPen(QColor(30, 50, 100), 1.2));
  p.setBrush(QColor(60, 100, 180));
  p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
  p.setBrush(QColor(235, 238, 245));
  p.drawRect(QRectF(9, 4, 14, 9));
  p.setBrush(QColor(60, 100, 180));
  p.drawRect(QRectF(18, 5.5, 3, 6));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 17, 16, 10));
}

void Drive(QPainter& p) {
  p.setPen(QPen(QColor(70, 74, 90), 1.2));
  // The gradient runs from 10 to 26 while the body covers 11 to 25, so the colours change over its
  // full height.
  QLinearGradient body(0, 10, 0, 26);
  body.setColorAt(0, QColor(236, 238, 242));
  body.setColorAt(1, QColor(180, 186, 198));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(2, 11, 28, 14), 2, 2);
  p.setBrush(QColor(60, 64, 76));
  p.drawRect(QRectF(5, 15, 16, 2.5));
  // Turned off so the small light has no outline; shapes added after this line need a pen of their
  // own.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 200, 80));
  p.drawEllipse(QPointF(25.5, 20.5), 1.8, 1.8);
}

}  // namespace

QIcon ProgramIcon() {
  // The icon is built on the first call and shared by later ones, unlike those from CommandIcon,
  // which makes a new icon on each call.
  static const QIcon icon = Drawn([](QPainter& p) {
    Disc(p, QPointF(16, 16), 14.5);
    // A small pen nib over the disc: this program writes discs.
    QPainterPath nib;
    nib.moveTo(19, 23);
    nib.lineTo(29, 13);
    nib.lineTo(31, 15);
    nib.lineTo(21, 25);
    nib.lineTo(17.5, 26.5);
    nib.closeSubpath();
    p.setPen(QPen(QColor(120, 30, 20), 1.0));
    p.setBrush(QColor(210, 60, 40));
    p.drawPath(nib);
  });
  return icon;
}

QIcon CommandIcon(int commandId) {
  switch (commandId) {
    case 57600:  // Create CD Image
      return Drawn([](QPainter& p) {
        Page(p, QRectF(5, 2, 19, 25));
        // Painted after the page so that it covers the page's lower right part: the disc spans 12
        // to 30 both ways, the page ends at (24, 27).
        Disc(p, QPointF(21, 21), 9);
      });
    case 57601:  // Open Index
      return Drawn([](QPainter& p) { Folder(p); });
    case 57603:  // Save Index
      return Drawn([](QPainter& p) { Floppy(p); });
    case 32774:  // Write CD-R
      return Drawn([](QPainter& p) {
        Disc(p, QPointF(15, 18), 12.5);
        Arrow(p, QPointF(24, 16), true, QColor(220, 60, 40));
      });
    case 32773:  // Read CD-R
      return Drawn([](QPainter& p) {
        Disc(p, QPointF(15, 18), 12.5);
        Arrow(p, QPointF(24, 3), false, QColor(40, 160, 70));
      });
    case 32798:  // Write ISO Image
      return Drawn([](QPainter& p) {
        Page(p, QRectF(5, 2, 22, 28));
        p.setFont(PictureFont(9));
        p.setPen(QColor(30, 70, 150));
        p.drawText(QRectF(5, 12, 22, 12), Qt::AlignCenter, QStringLiteral("ISO"));
      });
    case 32870:  // Add Files: a page with a plus
      return Drawn([](QPainter& p) {
        Page(p, QRectF(4, 2, 19, 25));
        // Centre 23 and radius 7 span 16 to 30, which keeps the badge inside the 32-unit grid.
        Badge(p, QPointF(23, 23), 7, QColor(40, 150, 70), QStringLiteral("+"));
      });
    case 32871:  // Add Folder: a folder with a plus
      return Drawn([](QPainter& p) {
        Folder(p);
        Badge(p, QPointF(23, 23), 7, QColor(40, 150, 70), QStringLiteral("+"));
      });
    case 32809:  // Select Drive
      return Drawn([](QPainter& p) { Drive(p); });
    case 57664:  // About
      return Drawn([](QPainter& p) {
        Badge(p, QPointF(16, 16), 13, QColor(40, 110, 200), QStringLiteral("i"));
      });
    case 57666:  // Help topics
      return Drawn([](QPainter& p) {
        Badge(p, QPointF(16, 16), 13, QColor(60, 150, 90), QStringLiteral("?"));
      });
    case 57668:  // Context help
      return Drawn([](QPainter& p) {
        QPainterPath pointer;
        pointer.moveTo(3, 3);
        pointer.lineTo(3, 22);
        pointer.lineTo(8, 17);
        pointer.lineTo(11.5, 25);
        pointer.lineTo(14.5, 23.5);
        pointer.lineTo(11, 16);
        pointer.lineTo(17, 16);
        pointer.closeSubpath();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::white);
        p.drawPath(pointer);
        // Drawn last, so the badge lies over the tail of the pointer where they touch. It reaches
        // x = 31, just inside the grid.
        Badge(p, QPointF(23, 22), 8, QColor(60, 150, 90), QStringLiteral("?"));
      });
    default:
      return {};
  }
}

}  // namespace dwgui
