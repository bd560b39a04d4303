#include "graphics/metafile/metafile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/metafile/player.h"

namespace velmora {

namespace {

// a * b / c rounded to nearest, halves away from zero, as Windows' MulDiv
// does, so that sizes come out as they did where the picture was made;
// kept within the range of an int.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
  const std::int64_t n = a * b;  // |a| < 2^33, |b| <= 2540: no overflow
  const std::int64_t q = (n >= 0 ? n + c / 2 : n - c / 2) / c;
  return static_cast<int>(std::clamp<std::int64_t>(q, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void TMetafile::LoadFromBytes(std::span<const std::uint8_t> data) {
  *this = TMetafile{};
  if (metafile::LooksLikeEmf(data)) {
    emf_ = metafile::ReadEmf(data);
    format_ = Format::Enhanced;
    // The frame is in 0.01 mm; 2540 of them make an inch of 96 pixels.
    width_ = MulDiv(std::abs(std::int64_t{emf_.frame[2]} - emf_.frame[0]), 96, 2540);
    height_ = MulDiv(std::abs(std::int64_t{emf_.frame[3]} - emf_.frame[1]), 96, 2540);
    data_.assign(data.begin(), data.begin() + emf_.bytes);
    return;
  }
  if (metafile::LooksLikePlaceableWmf(data)) {
    wmf_ = metafile::ReadPlaceableWmf(data);
    format_ = Format::Placeable;
    // The box in logical units becomes 0.01 mm, then pixels at 96 dpi.
    const std::int64_t w = std::abs(std::int64_t{wmf_.box[2]} - wmf_.box[0]);
    const std::int64_t h = std::abs(std::int64_t{wmf_.box[3]} - wmf_.box[1]);
    width_ = MulDiv(MulDiv(w, 2540, wmf_.inch), 96, 2540);
    height_ = MulDiv(MulDiv(h, 2540, wmf_.inch), 96, 2540);
    data_.assign(data.begin(), data.end());
    return;
  }
  metafile::ThrowInvalidMetafile();
}

void TMetafile::StretchDraw(TSurface& surface) const {
  if (format_ == Format::None || surface.Width() <= 0 || surface.Height() <= 0) return;
  metafile::DeviceSetup setup;
  const double right = surface.Width() - 1, bottom = surface.Height() - 1;
  const bool placed = format_ == Format::Enhanced ? metafile::EmfSetup(emf_, right, bottom, setup)
                                                  : metafile::WmfSetup(wmf_, right, bottom, setup);
  if (!placed) return;
  raster::WorkBudget budget(kMetafileBaseBudget + kMetafileLayerBudget * static_cast<std::uint64_t>(surface.Width()) *
                                                     static_cast<std::uint64_t>(surface.Height()));
  metafile::DeviceContext dc(surface, budget, setup);
  if (format_ == Format::Enhanced) metafile::PlayEmf(data_, emf_, dc);
  else metafile::PlayWmf(data_, wmf_, dc);
}

}  // namespace velmora
