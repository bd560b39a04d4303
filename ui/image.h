// TImage: a picture holder on the window. The preview (Image1) draws the
// picture it shows stretched over its whole area; the hidden work image
// (Image2) takes the size of the surface generation draws on.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

#include "graphics/core/graphic.h"
#include "graphics/core/surface.h"

namespace velmora::ui {

class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  // The picture shown; null until the first successful load.
  const TGraphic* Graphic() const { return graphic_.get(); }
  // Shows a new picture (the session's) in place of the old one.
  void SetGraphic(std::shared_ptr<const TGraphic> graphic);

  // The picture as the preview shows it: drawn by its kind's stretch rule
  // over the whole width x height area filled with `background` (for a PNG:
  // nearest source pixel, width and height scaled independently,
  // transparency blended over the background). Null image without a picture
  // or for an empty area.
  QImage Render(int width, int height, QColor background) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const TGraphic> graphic_;
  // The last preview drawn (null when drawing failed), kept until the
  // picture, the size or the background changes.
  QImage cache_;
  QSize cacheSize_;
  QColor cacheBackground_;
};

}  // namespace velmora::ui
