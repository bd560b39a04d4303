// Writing a macOS icon family (.icns) from PNG-coded images.
//
// Layout, all numbers big-endian: the magic "icns" and the length of the
// whole file, then elements, each a 4-character type, its length including
// these 8 bytes, and its data. A table of contents ("TOC ") comes first and
// lists the type and length of every image element that follows, in order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

// The image types that hold a PNG, with their pixel size and the point size
// and scale they serve.
struct IcnsType {
  std::string_view type;  // 4 characters
  int pixels;             // edge length of the image in the element
  int points;             // edge length in points
  int scale;              // 1, or 2 for the @2x types
};

inline constexpr std::array<IcnsType, 11> kIcnsPngTypes = {{
    {"icp4", 16, 16, 1},
    {"ic11", 32, 16, 2},
    {"icp5", 32, 32, 1},
    {"ic12", 64, 32, 2},
    {"icp6", 64, 64, 1},
    {"ic07", 128, 128, 1},
    {"ic13", 256, 128, 2},
    {"ic08", 256, 256, 1},
    {"ic14", 512, 256, 2},
    {"ic09", 512, 512, 1},
    {"ic10", 1024, 512, 2},
}};

struct IcnsElement {
  std::string_view type;  // 4 characters
  std::vector<std::uint8_t> data;
};

// The .icns file: header, table of contents, then the elements in the order
// given. A type that is not 4 characters long, or a family that would pass
// the 32-bit length field, is a caller's error (std::invalid_argument).
std::vector<std::uint8_t> EncodeIcns(std::span<const IcnsElement> elements);

}  // namespace velmora
