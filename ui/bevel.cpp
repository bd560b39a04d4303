#include "ui/bevel.h"

#include <QPainter>

namespace velmora::ui {

void TBevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A lowered line: shadow on top, light below it.
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 1, width() - 1, 1);
}

}  // namespace velmora::ui
