// Builders of small bitmap and icon files for the reader tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "graphics/core/surface.h"
#include "tests/support/test_support.h"

namespace velmora::test {

inline void SetU32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A bitmap header with its masks and colour table.
struct Dib {
  std::uint32_t headerSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // Written into the header from byte 40 on for headers of 52 bytes and
  // more, else after the header.
  std::vector<std::uint32_t> masks = {};
  std::vector<Rgb> palette = {};

  // Header, masks, colour table.
  Bytes Info() const {
    Bytes out;
    Put32(out, headerSize);
    if (headerSize == 12) {
      Put16(out, static_cast<std::uint32_t>(width));
      Put16(out, static_cast<std::uint32_t>(height));
      Put16(out, planes);
      Put16(out, bitCount);
    } else {
      Put32(out, static_cast<std::uint32_t>(width));
      Put32(out, static_cast<std::uint32_t>(height));
      Put16(out, planes);
      Put16(out, bitCount);
      Put32(out, compression);
      Put32(out, 0);  // image size
      Put32(out, 2835);
      Put32(out, 2835);
      Put32(out, colorsUsed);
      Put32(out, 0);  // important colours
      std::size_t m = 0;
      while (out.size() < headerSize) Put32(out, headerSize >= 52 && m < masks.size() ? masks[m++] : 0);
      if (headerSize < 52)
        for (std::uint32_t mask : masks) Put32(out, mask);
    }
    for (const Rgb& c : palette) {
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
      if (headerSize != 12) out.push_back(0);
    }
    return out;
  }

  // A whole .bmp file: file header, Info(), then bits.
  Bytes File(const Bytes& bits) const {
    const Bytes info = Info();
    Bytes out{'B', 'M'};
    Put32(out, static_cast<std::uint32_t>(14 + info.size() + bits.size()));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(14 + info.size()));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
  }
};

// One icon directory entry's data and the values its directory line states.
struct IconEntry {
  Bytes data;
  std::uint8_t width = 0, height = 0;  // 0 stands for 256
  std::uint16_t bitCount = 0;
};

// An icon file: header (reserved 0, type, count), directory, entry data.
inline Bytes IcoFile(const std::vector<IconEntry>& entries, std::uint16_t type = 1) {
  Bytes out;
  Put16(out, 0);
  Put16(out, type);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& e : entries) {
    out.push_back(e.width);
    out.push_back(e.height);
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, e.bitCount);
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(e.data.size());
  }
  for (const IconEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

}  // namespace velmora::test
