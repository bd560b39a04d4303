// Where the packager's icons get their pixels: a source gives the picture at
// any square edge length. A picture of any kind is scaled by the filter (or
// drawn at that size when it only draws itself); other sources draw each
// size on their own (a vector drawing, a set of hand-made masters).
#pragma once

#include <mutex>
#include <optional>

#include "graphics/core/graphic.h"
#include "graphics/core/rgba_image.h"
#include "icons/packager/resample.h"

namespace velmora {

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The picture at k x k (k at least 1) with straight alpha. Sources may be
  // asked for several sizes at once from different threads.
  virtual RgbaImage Render(int k) = 0;
};

// A picture of any kind (TGraphic). Pictures with pixels of their own are
// scaled by the filter; pictures that only draw themselves (metafiles) are
// drawn at k x k by their own rule, whatever the filter. Every filter gives
// a picture at its own size back unchanged, so a master made for a size
// keeps every pixel there.
class GraphicSource : public PictureSource {
 public:
  // The picture must outlive the source.
  GraphicSource(const TGraphic& picture, ResampleFilter filter) : picture_(picture), filter_(filter) {}

  RgbaImage Render(int k) override { return Render(k, k); }
  // The picture at width x height (both at least 1), by the same rules; for
  // pictures that are not square, such as a wordmark.
  RgbaImage Render(int width, int height);

  // The picture's own size, for keeping its aspect ratio.
  int PictureWidth() const { return picture_.Width(); }
  int PictureHeight() const { return picture_.Height(); }

 private:
  const TGraphic& picture_;
  ResampleFilter filter_;
  std::mutex ownLoading_;
  bool ownLoaded_ = false;  // own_ holds what OwnPixels gave
  std::optional<RgbaImage> own_;
  // Pictures that only draw themselves draw one size at a time.
  std::mutex drawing_;
};

}  // namespace velmora
