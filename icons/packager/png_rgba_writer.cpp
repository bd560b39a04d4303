#include "icons/packager/png_rgba_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "graphics/png/filters.h"
#include "graphics/png/writer.h"

namespace velmora {

namespace {

// The sum of the filtered bytes' absolute values as signed bytes: v or
// 256 - v, whichever is smaller (256 - v is -v in 8 bits). Summed in
// blocks whose totals fit 32 bits, which lets the compiler vectorise it.
std::uint64_t Cost(const std::vector<std::uint8_t>& filtered) {
  constexpr std::size_t kBlock = 1 << 16;  // 65,536 x 128 fits 32 bits
  std::uint64_t cost = 0;
  for (std::size_t start = 0; start < filtered.size(); start += kBlock) {
    const std::size_t end = std::min(filtered.size(), start + kBlock);
    std::uint32_t block = 0;
    for (std::size_t i = start; i < end; ++i) {
      const std::uint8_t v = filtered[i];
      block += std::min(v, static_cast<std::uint8_t>(-v));
    }
    cost += block;
  }
  return cost;
}

// Writes row y filtered with the type whose filtered bytes have the smallest
// sum of absolute values (as signed bytes), the first such type on a tie.
// Channels is 4 for the picture's bytes as they are, 3 for its colours alone.
template <std::size_t Channels>
class AdaptiveFilter {
 public:
  explicit AdaptiveFilter(const RgbaImage& image)
      : image_(image), stride_(static_cast<std::size_t>(image.width) * Channels) {
    for (auto& t : trial_) t.resize(stride_);
    if constexpr (Channels == 3) packed_[0].resize(stride_), packed_[1].resize(stride_);
  }

  void operator()(int y, std::uint8_t* out) {
    const std::uint8_t* row = Row(y);
    const std::uint8_t* prior = y > 0 ? prior_ : nullptr;
    int best = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (int t = 0; t < png::kFilterTypes; ++t) {
      std::vector<std::uint8_t>& filtered = trial_[static_cast<std::size_t>(t)];
      png::FilterRow(t, row, prior, stride_, png::Step<Channels>{}, filtered.data());
      if (const std::uint64_t cost = Cost(filtered); cost < bestCost) bestCost = cost, best = t;
    }
    *out++ = static_cast<std::uint8_t>(best);
    std::memcpy(out, trial_[static_cast<std::size_t>(best)].data(), stride_);
    prior_ = row;
  }

 private:
  // Row y's bytes: the picture's own, or its colours packed into one of two
  // buffers taken in turn, so the row above stays readable.
  const std::uint8_t* Row(int y) {
    if constexpr (Channels == 4) {
      return image_.Pixel(0, y);
    } else {
      std::vector<std::uint8_t>& packed = packed_[static_cast<std::size_t>(y) & 1];
      const std::uint8_t* in = image_.Pixel(0, y);
      for (std::size_t i = 0, o = 0; o < stride_; i += 4, o += 3) std::memcpy(&packed[o], in + i, 3);
      return packed.data();
    }
  }

  const RgbaImage& image_;
  std::size_t stride_;
  const std::uint8_t* prior_ = nullptr;
  std::array<std::vector<std::uint8_t>, png::kFilterTypes> trial_;
  std::array<std::vector<std::uint8_t>, 2> packed_;
};

template <std::size_t Channels>
std::vector<std::uint8_t> Encode(const RgbaImage& image, std::uint8_t colourType) {
  if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("a PNG needs at least one pixel");
  PngEncoder encoder(kIconPngLevel);
  AdaptiveFilter<Channels> filter(image);
  const std::span<const std::uint8_t> file = encoder.EncodeRows(
      image.width, image.height, colourType, static_cast<std::size_t>(image.width) * Channels, std::ref(filter));
  return {file.begin(), file.end()};
}

}  // namespace

std::vector<std::uint8_t> EncodePngWithAlpha(const RgbaImage& image) {
  return Encode<4>(image, kPngTrueColourWithAlpha);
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
  if (IsOpaque(image)) return Encode<3>(image, kPngTrueColour);
  return EncodePngWithAlpha(image);
}

}  // namespace velmora
