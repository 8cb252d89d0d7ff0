// The icon painter and the disc drawing (see icon_painter.h).
#include "icon_painter.h"

#include <QConicalGradient>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace dwgui {
namespace {

// Turns a drawing routine into a QIcon that is painted afresh for each requested size, and draws
// the disc that pictures share. DrawnIcon hands the routine to an engine owned by the QIcon. Its
// pixmap() goes through paint(), which maps the 32-unit grid onto the target rectangle before it
// calls the routine.
class DrawnIconEngine : public QIconEngine {
 public:
  DrawnIconEngine(IconDrawing draw, double disabledOpacity)
      : draw_(std::move(draw)), disabledOpacity_(disabledOpacity) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    // Follows the translate, so the grid's origin stays at the rectangle's corner. A 16 x 16
    // rectangle gives the factor 0.5, and grid point (32, 32) lands on its lower right corner.
    painter->scale(rect.width() / 32.0, rect.height() / 32.0);
    if (mode == QIcon::Disabled) painter->setOpacity(disabledOpacity_);
    draw_(*painter, mode == QIcon::Selected);
    painter->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  QIconEngine* clone() const override { return new DrawnIconEngine(draw_, disabledOpacity_); }

 private:
  IconDrawing draw_;
  double disabledOpacity_;
};

}  // namespace

QIcon DrawnIcon(IconDrawing draw, double disabledOpacity) {
  return QIcon(new DrawnIconEngine(std::move(draw), disabledOpacity));
}

void PaintDisc(QPainter& p, QPointF centre, double radius, const DiscLook& look) {
  QRadialGradient face(centre, radius);
  face.setStops(look.face);
  p.setPen(look.rim);
  p.setBrush(face);
  p.drawEllipse(centre, radius, radius);
  QConicalGradient sheen(centre, look.sheenAngle);
  sheen.setStops(look.sheen);
  p.setPen(Qt::NoPen);
  p.setBrush(sheen);
  p.drawEllipse(centre, radius * look.sheenRatio, radius * look.sheenRatio);
  p.setPen(look.hubEdge);
  p.setBrush(look.hub);
  p.drawEllipse(centre, radius * look.hubRatio, radius * look.hubRatio);
  // The pen is still hubEdge, so the hole gets the hub's outline. Each ellipse covers part of the
  // one before, so the order matters.
  p.setBrush(Qt::white);
  p.drawEllipse(centre, radius * look.holeRatio, radius * look.holeRatio);
}

}  // namespace dwgui
