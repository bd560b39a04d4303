#include "icons/packager/png_rgba_writer.h"

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "graphics/png/filters.h"
#include "graphics/png/writer.h"

namespace velmora {

namespace {

// Writes row y filtered with the type whose filtered bytes have the smallest
// sum of absolute values (as signed bytes), the first such type on a tie.
class AdaptiveFilter {
 public:
  explicit AdaptiveFilter(const RgbaImage& image) : image_(image), stride_(static_cast<std::size_t>(image.width) * 4) {
    for (auto& t : trial_) t.resize(stride_);
  }

  void operator()(int y, std::uint8_t* out) {
    const std::uint8_t* row = image_.Pixel(0, y);
    const std::uint8_t* prior = y > 0 ? image_.Pixel(0, y - 1) : nullptr;
    int best = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (int t = 0; t < png::kFilterTypes; ++t) {
      std::vector<std::uint8_t>& filtered = trial_[static_cast<std::size_t>(t)];
      png::FilterRow(t, row, prior, stride_, png::Step<4>{}, filtered.data());
      std::uint64_t cost = 0;
      for (std::uint8_t v : filtered) cost += v < 128 ? v : 256 - v;
      if (cost < bestCost) bestCost = cost, best = t;
    }
    *out++ = static_cast<std::uint8_t>(best);
    std::memcpy(out, trial_[static_cast<std::size_t>(best)].data(), stride_);
  }

 private:
  const RgbaImage& image_;
  std::size_t stride_;
  std::array<std::vector<std::uint8_t>, png::kFilterTypes> trial_;
};

}  // namespace

std::vector<std::uint8_t> EncodePngWithAlpha(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("a PNG needs at least one pixel");
  PngEncoder encoder;
  AdaptiveFilter filter(image);
  const std::span<const std::uint8_t> file = encoder.EncodeRows(
      image.width, image.height, kPngTrueColourWithAlpha, static_cast<std::size_t>(image.width) * 4, std::ref(filter));
  return {file.begin(), file.end()};
}

bool IsOpaque(const RgbaImage& image) {
  for (std::size_t i = 3; i < image.pixels.size(); i += 4)
    if (image.pixels[i] != 255) return false;
  return true;
}

TSurface ToSurface(const RgbaImage& image) {
  TSurface surface(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.Pixel(0, y);
    std::uint8_t* out = surface.Row(y);
    for (int x = 0; x < image.width; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
  }
  return surface;
}

std::vector<std::uint8_t> EncodeIconPng(const RgbaImage& image) {
  if (IsOpaque(image)) return EncodePng(ToSurface(image));
  return EncodePngWithAlpha(image);
}

}  // namespace velmora
