// The panes' icon set (see icons.h). Each picture is a small drawing routine on a 32-unit grid;
// the program's icon painter (icon_painter.h) renders it at whatever pixel size a view asks for,
// so the pictures stay sharp at 16 x 16, 32 x 32 and on scaled displays.
#include "icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "res/icon_painter.h"

namespace dwgui {
namespace {

using Drawing = IconDrawing;

// How faint a pane picture is drawn in a disabled view.
constexpr double kDisabledOpacity = 0.4;

QIcon Make(Drawing draw) { return DrawnIcon(std::move(draw), kDisabledOpacity); }

// Colours of the set.
const QColor kOutline(58, 64, 82);
const QColor kFolderLight(255, 214, 102), kFolderDark(230, 160, 40), kFolderEdge(150, 100, 20);
const QColor kMediumLight(196, 212, 232), kMediumDark(128, 152, 186), kMediumEdge(62, 86, 122);
const QColor kData(52, 120, 214), kAudio(36, 160, 104), kOther(138, 92, 200);

QPen Pen(const QColor& colour, double width = 1.4) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

QLinearGradient Vertical(double top, double bottom, const QColor& a, const QColor& b) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  return g;
}

// A recordable disc: silver face with a faint rainbow sheen and the centre hole; `bright` gives
// the face a bluer tint (the selected session).
void Disc(QPainter& p, QPointF c, double r, bool bright) {
  DiscLook look;
  look.face = {{0.0, QColor(252, 252, 255)},
               {0.6, bright ? QColor(214, 228, 250) : QColor(210, 216, 228)},
               {1.0, bright ? QColor(150, 180, 230) : QColor(150, 160, 186)}};
  look.rim = Pen(kOutline, r > 8 ? 1.4 : 1.1);
  look.sheenAngle = 35;
  look.sheen = {{0.00, QColor(255, 255, 255, 0)},   {0.12, QColor(255, 226, 140, 170)},
                {0.25, QColor(140, 226, 255, 150)}, {0.40, QColor(255, 255, 255, 0)},
                {0.62, QColor(255, 170, 220, 140)}, {0.80, QColor(255, 255, 255, 0)},
                {1.00, QColor(255, 255, 255, 0)}};
  look.sheenRatio = 0.9;
  look.hubEdge = Pen(kOutline, 1.0);
  look.hub = QColor(236, 240, 246);
  look.hubRatio = 0.32;
  look.holeRatio = 0.13;
  PaintDisc(p, c, r, look);
}

// The small disc in the lower right corner that marks an entry read from the medium.
void MediumBadge(QPainter& p) { Disc(p, QPointF(24.5, 24.5), 6.5, false); }

void Folder(QPainter& p, bool open, bool medium) {
  const QColor light = medium ? kMediumLight : kFolderLight;
  const QColor dark = medium ? kMediumDark : kFolderDark;
  const QColor edge = medium ? kMediumEdge : kFolderEdge;
  // The back with its tab.
  QPainterPath back;
  back.moveTo(3, 8);
  back.lineTo(3, 26);
  back.lineTo(28, 26);
  back.lineTo(28, 10);
  back.lineTo(14, 10);
  back.lineTo(11.5, 6.5);
  back.lineTo(4.5, 6.5);
  back.closeSubpath();
  p.setPen(Pen(edge));
  p.setBrush(Vertical(6, 26, dark.darker(108), dark));
  p.drawPath(back);
  QPainterPath front;
  if (open) {
    // The front panel tipped forward, a sheet of paper showing inside.
    p.setPen(Pen(QColor(140, 140, 150), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 9, 17, 12));
    front.moveTo(3, 26);
    front.lineTo(8, 14);
    front.lineTo(31, 14);
    front.lineTo(27.5, 26);
    front.closeSubpath();
  } else {
    front.addRoundedRect(QRectF(3, 12, 25, 14), 1.5, 1.5);
  }
  p.setPen(Pen(edge));
  p.setBrush(Vertical(12, 26, light, light.darker(112)));
  p.drawPath(front);
  // A highlight along the front's top edge.
  p.setPen(Pen(QColor(255, 255, 255, 150), 1.0));
  if (open) {
    p.drawLine(QPointF(9, 15.5), QPointF(29.5, 15.5));
  } else {
    p.drawLine(QPointF(4.5, 13.5), QPointF(26.5, 13.5));
  }
  if (medium) MediumBadge(p);
}

void File(QPainter& p, bool medium) {
  QPainterPath page;
  page.moveTo(7, 3);
  page.lineTo(19, 3);
  page.lineTo(26, 10);
  page.lineTo(26, 29);
  page.lineTo(7, 29);
  page.closeSubpath();
  p.setPen(Pen(kOutline));
  p.setBrush(Vertical(3, 29, QColor(255, 255, 255), QColor(232, 236, 244)));
  p.drawPath(page);
  QPainterPath fold;
  fold.moveTo(19, 3);
  fold.lineTo(19, 10);
  fold.lineTo(26, 10);
  p.setBrush(QColor(214, 220, 232));
  p.drawPath(fold);
  p.setPen(Pen(QColor(120, 140, 176), 1.6));
  for (double y : {14.0, 18.0, 22.0})
    p.drawLine(QPointF(10.5, y), QPointF(medium && y > 20 ? 16.0 : 22.5, y));
  p.drawLine(QPointF(10.5, 10.0), QPointF(16.0, 10.0));
  if (medium) MediumBadge(p);
}

// A track: a coloured tile with the picture of its kind. `on` is false for the form of a track
// whose first option word is 0: the tile is drawn pale with a dashed edge.
enum class TrackKind { Data, Audio, Other, Tree };

void Track(QPainter& p, TrackKind kind, bool on) {
  const QColor base = kind == TrackKind::Audio ? kAudio : kind == TrackKind::Other ? kOther : kData;
  const QColor top = on ? base.lighter(135) : QColor(236, 238, 242);
  const QColor bottom = on ? base : QColor(200, 204, 212);
  QPen edge = Pen(on ? base.darker(150) : base, 1.4);
  if (!on) edge.setStyle(Qt::DashLine);
  p.setPen(edge);
  p.setBrush(Vertical(4, 28, top, bottom));
  p.drawRoundedRect(QRectF(3, 4, 26, 24), 4, 4);
  const QColor ink = on ? QColor(255, 255, 255) : base.darker(120);
  p.setPen(Pen(ink, 2.0));
  p.setBrush(ink);
  switch (kind) {
    case TrackKind::Data:
      // Rows of data blocks.
      for (int row = 0; row < 3; ++row) {
        const double y = 10 + row * 5;
        p.setPen(Qt::NoPen);
        for (int col = 0; col < 4 - (row == 2 ? 1 : 0); ++col)
          p.drawRect(QRectF(8 + col * 4.5, y, 3.2, 3.2));
      }
      break;
    case TrackKind::Audio: {
      // A pair of joined notes.
      p.setPen(Pen(ink, 2.0));
      p.drawLine(QPointF(13.5, 20.5), QPointF(13.5, 9.5));
      p.drawLine(QPointF(22.5, 18.5), QPointF(22.5, 7.5));
      p.setPen(Pen(ink, 3.0));
      p.drawLine(QPointF(13.5, 9.5), QPointF(22.5, 7.5));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(11.2, 21.2), 3.0, 2.4);
      p.drawEllipse(QPointF(20.2, 19.2), 3.0, 2.4);
      break;
    }
    case TrackKind::Other:
      // Sectors with a subheader stripe: a mode 2 track.
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 2; ++i) {
        const double x = 8 + i * 8.5;
        p.drawRect(QRectF(x, 9, 6.5, 2));
        p.setOpacity(p.opacity() * 0.75);
        p.drawRect(QRectF(x, 12.5, 6.5, 9.5));
        p.setOpacity(p.opacity() / 0.75);
      }
      break;
    case TrackKind::Tree: {
      // A small folder tree: the data track built from folders and files.
      p.setPen(Pen(ink, 1.6));
      p.drawLine(QPointF(10, 10), QPointF(10, 21));
      p.drawLine(QPointF(10, 15), QPointF(15, 15));
      p.drawLine(QPointF(10, 21), QPointF(15, 21));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(QRectF(7.5, 7, 6, 4.5), 1, 1);
      p.drawRoundedRect(QRectF(15, 13, 9, 4.5), 1, 1);
      p.drawRoundedRect(QRectF(15, 19, 9, 4.5), 1, 1);
      break;
    }
  }
}

void Session(QPainter& p, bool selected) { Disc(p, QPointF(16, 16), 13.5, selected); }

}  // namespace

QList<QIcon> TreeImageList() {
  // One picture per kind, drawn closed (normal) or open (selected) for folder kinds.
  auto pair = [](Drawing draw) {
    return QList<QIcon>{Make([draw](QPainter& p, bool) { draw(p, false); }),
                        Make([draw](QPainter& p, bool) { draw(p, true); })};
  };
  QList<QIcon> list;
  list << pair([](QPainter& p, bool) { Disc(p, QPointF(16, 16), 13.5, false); });  // 0: a disc
  list << pair(Session);                                                           // 1: session
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Data, true); });        // 2..5: no items
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Audio, true); });
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Other, true); });
  list << pair([](QPainter& p, bool) { File(p, false); });
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Audio, true); });  // 6: audio track
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Data, true); });   // 7: data image
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Other, true); });  // 8: other image
  list << pair([](QPainter& p, bool) { Track(p, TrackKind::Tree, true); });   // 9: data track
  list << pair([](QPainter& p, bool open) { Folder(p, open, false); });       // 10: folder
  list << pair([](QPainter& p, bool open) { Folder(p, open, true); });        // 11: medium folder
  // A tree item shows the selected picture of its pair when it is selected.
  for (int i = 0; i + 1 < list.size(); i += 2) {
    const QIcon normal = list[i];
    const QIcon selected = list[i + 1];
    list[i] = Make([normal, selected](QPainter& p, bool isSelected) {
      const QIcon& icon = isSelected ? selected : normal;
      icon.paint(&p, QRect(0, 0, 32, 32));
    });
  }
  return list;
}

QList<QIcon> ListImageList(int /*size*/) {
  // The same drawings serve both sizes; the views render them at their icon size.
  QList<QIcon> list;
  list << Make([](QPainter& p, bool) { Folder(p, false, false); });
  list << Make([](QPainter& p, bool) { Folder(p, false, true); });
  list << Make([](QPainter& p, bool) { File(p, false); });
  list << Make([](QPainter& p, bool) { File(p, true); });
  for (bool on : {true, false}) {
    list << Make([on](QPainter& p, bool) { Track(p, TrackKind::Data, on); });
    list << Make([on](QPainter& p, bool) { Track(p, TrackKind::Audio, on); });
    list << Make([on](QPainter& p, bool) { Track(p, TrackKind::Other, on); });
  }
  return list;
}

}  // namespace dwgui
