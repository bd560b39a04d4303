#include "icons/packager/icon_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "icons/packager/png_rgba_writer.h"

namespace velmora {

int PaddedEdge(int n, double paddingPercent) {
  const long room = std::lround(n * paddingPercent / 100.0);
  return static_cast<int>(std::max(1L, n - 2 * room));
}

IconRenderer::IconRenderer(const TGraphic& picture, ResampleFilter filter)
    : ownSource_(std::make_unique<GraphicSource>(picture, filter)), source_(*ownSource_) {}

IconRenderer::IconRenderer(PictureSource& source) : source_(source) {}

const RgbaImage& IconRenderer::Picture(int k) {
  if (k < 1) throw std::invalid_argument("an icon is at least 1 pixel wide");
  return scaled_.Get(k, [&] { return source_.Render(k); });
}

RgbaImage IconRenderer::Place(int n, int box, std::optional<Rgb> background) {
  box = std::clamp(box, 1, n);
  const RgbaImage& picture = Picture(box);
  const int offset = (n - box) / 2;
  RgbaImage icon = RgbaImage::Allocate(n, n);
  if (background) {
    const std::uint8_t ground[4] = {background->r, background->g, background->b, 255};
    std::uint8_t* out = icon.pixels.data();
    for (std::size_t i = 0; i < icon.pixels.size(); i += 4) std::memcpy(out + i, ground, 4);
    DrawBlendedAt(picture, icon, offset, offset);
    return icon;
  }
  for (int y = 0; y < box; ++y)
    std::copy(picture.Pixel(0, y), picture.Pixel(0, y) + static_cast<std::size_t>(box) * 4, icon.Pixel(offset, offset + y));
  return icon;
}

const std::vector<std::uint8_t>& IconRenderer::IconPng(int n, double paddingPercent, std::optional<Rgb> background) {
  const int box = PaddedEdge(n, paddingPercent);
  const long colour = background ? (long{background->r} << 16 | long{background->g} << 8 | background->b) : -1;
  return pngs_.Get(std::make_tuple(n, box, colour), [&] { return EncodeIconPng(Place(n, box, background)); });
}

}  // namespace velmora
