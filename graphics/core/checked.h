// Checked size arithmetic and the limits every reader applies before it
// allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// Largest number of pixels a decoded picture may have. 2^28 pixels is a
// 16384 x 16384 picture: 1 GiB as 32-bit colour, which this 2-core / 24 GiB
// class of machine holds comfortably next to the encoder, while a 65535 x 65535
// picture (17 GiB as 32-bit colour) would not. Larger pictures are refused from
// their header, before any allocation.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;

// Largest file a reader reads into memory. The largest legal picture stored
// without compression takes about 1 GiB; a file above 2 GiB cannot hold a
// picture we would accept.
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t{2} << 30;

// a * b, or nothing when the product does not fit in 64 bits.
inline std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// a + b, or nothing when the sum does not fit in 64 bits.
inline std::optional<std::uint64_t> CheckedAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// Throws EPictureTooLarge unless a width x height picture is within
// kMaxPicturePixels.
void CheckPictureSize(std::uint64_t width, std::uint64_t height);

}  // namespace velmora
