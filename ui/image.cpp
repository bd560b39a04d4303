#include "ui/image.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmora::ui {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TImage::~TImage() = default;

void TImage::SetGraphic(std::shared_ptr<const TGraphic> graphic) {
  graphic_ = std::move(graphic);
  cache_ = QImage();
  cacheSize_ = QSize();
  update();
}

QImage TImage::Render(int width, int height, QColor background) const {
  if (!graphic_ || width <= 0 || height <= 0) return {};
  const Rgb fill{static_cast<std::uint8_t>(background.red()), static_cast<std::uint8_t>(background.green()),
                 static_cast<std::uint8_t>(background.blue())};
  TSurface surface(width, height, fill);
  graphic_->StretchDraw(surface);
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    std::copy_n(surface.Row(y), surface.Stride(), image.scanLine(y));
  return image;
}

void TImage::paintEvent(QPaintEvent*) {
  if (!graphic_) return;  // until the first load the box shows its own background
  // The background the picture is blended over is the one of the box behind.
  const QWidget* box = parentWidget() != nullptr ? parentWidget() : this;
  const QColor background = box->palette().color(box->backgroundRole());
  if (cacheSize_ != size() || cacheBackground_ != background) {
    // A paint handler is no place for a box: one would come back with every
    // repaint. A picture that cannot be drawn here leaves the box empty;
    // generation meets and reports the same failure.
    try {
      cache_ = Render(width(), height(), background);
    } catch (const std::exception&) {
      cache_ = QImage();
    }
    cacheSize_ = size();
    cacheBackground_ = background;
  }
  if (cache_.isNull()) return;
  QPainter painter(this);
  // Unsmoothed also where the screen scales the window up.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), cache_);
}

}  // namespace velmora::ui
