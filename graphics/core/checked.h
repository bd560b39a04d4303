// Checked size arithmetic and the limits every reader applies before it
// allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

#ifndef VELMORA_FUZZ_LIMITS
// Largest number of pixels a decoded picture may have. 2^28 pixels is a
// 16384 x 16384 picture: 1 GiB as 32-bit colour, which this 2-core / 24 GiB
// class of machine holds comfortably next to the encoder, while a 65535 x 65535
// picture (17 GiB as 32-bit colour) would not. Larger pictures are refused from
// their header, before any allocation.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;
#else
// The fuzz build (VELMORA_FUZZ, top-level CMakeLists.txt) allows 2^18 pixels,
// a 512 x 512 picture: a few bytes of input can declare the largest picture,
// and decoding and drawing one of 2^28 pixels under the sanitizers takes
// seconds, so the fuzzer would spend its time on a handful of inputs. Every
// rule that checks a size against the limit is exercised the same way at the
// smaller figure.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 18;
#endif

// Largest file a reader reads into memory: 8 bytes a pixel of the largest
// picture (2 GiB). The largest legal picture stored without compression takes
// about 4 bytes a pixel (1 GiB); a file of twice that cannot hold a picture we
// would accept.
inline constexpr std::uint64_t kMaxInputFileBytes = kMaxPicturePixels * 8;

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
