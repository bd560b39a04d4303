// Small files of the other formats the content-sniffing reader accepts,
// made in the test: JPEG with libjpeg, GIF with giflib, BMP and ICO byte by
// byte.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include "tests/support/test_support.h"
#include "tests/content/jpeg_encode.h"

namespace velmora::test {

// A JPEG of interleaved 8-bit samples (1 = grey, 3 = RGB, 4 = CMYK as given;
// libjpeg adds the Adobe marker to a CMYK file).
inline Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, bool progressive = false) {
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  return EncodeJpegWith(
      width, height, components, components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK,
      [progressive](jpeg_compress_struct& cinfo) {
        jpeg_set_quality(&cinfo, 98, TRUE);
        // No chroma subsampling, so that small colour blocks keep their colour.
        for (int i = 0; i < cinfo.num_components; ++i)
          cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
        if (progressive) jpeg_simple_progression(&cinfo);
      },
      [&](JDIMENSION y) { return samples.data() + stride * y; });
}

struct GifFrame {
  int left = 0, top = 0, width = 1, height = 1;
  bool interlaced = false;
  std::vector<GifColorType> localColours;  // empty: the global table is used
  Bytes indices;                           // width * height, rows top to bottom
  int transparent = NO_TRANSPARENT_COLOR;  // graphic control extension before the frame
};

// A GIF with a logical screen, a global colour table (may be empty) and the
// frames given. Interlaced frames are written in their pass order.
inline Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<GifColorType>& globalColours,
                       const std::vector<GifFrame>& frames) {
  Bytes out;
  auto write = [](GifFileType* gif, const GifByteType* data, int n) {
    auto* sink = static_cast<Bytes*>(gif->UserData);
    sink->insert(sink->end(), data, data + n);
    return n;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  auto colourMap = [](const std::vector<GifColorType>& colours) -> ColorMapObject* {
    if (colours.empty()) return nullptr;
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    std::vector<GifColorType> padded = colours;
    padded.resize(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    return GifMakeMapObject(size, padded.data());
  };
  ColorMapObject* global = colourMap(globalColours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global);
  for (const GifFrame& frame : frames) {
    if (frame.transparent != NO_TRANSPARENT_COLOR) {
      GraphicsControlBlock control{};
      control.TransparentColor = frame.transparent;
      GifByteType extension[4];
      const auto n = EGifGCBToExtension(&control, extension);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension);
    }
    ColorMapObject* local = colourMap(frame.localColours);
    // giflib's encoder drops (without freeing) the copy of an earlier
    // frame's local table when a frame has none.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
    std::vector<int> order;
    if (frame.interlaced) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < frame.height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < frame.height; ++y) order.push_back(y);
    }
    for (const int y : order) {
      Bytes row(frame.indices.begin() + y * frame.width, frame.indices.begin() + (y + 1) * frame.width);
      EGifPutLine(gif, row.data(), frame.width);
    }
    GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

inline void PutLe(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A bottom-up 32-bit bitmap of BGRA pixels (rows top to bottom as given).
// With alphaMask: a 108-byte header with bit-field masks including alpha;
// without: a 40-byte header, BI_RGB (the fourth byte is unused).
inline Bytes Bitmap32(int width, int height, const Bytes& bgra, bool alphaMask) {
  const std::uint32_t header = alphaMask ? 108 : 40;
  const std::uint32_t offset = 14 + header;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(width * height * 4);
  Bytes out(offset + imageBytes, 0);
  out[0] = 'B', out[1] = 'M';
  PutLe(out, 2, offset + imageBytes, 4);
  PutLe(out, 10, offset, 4);
  PutLe(out, 14, header, 4);
  PutLe(out, 18, static_cast<std::uint32_t>(width), 4);
  PutLe(out, 22, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 26, 1, 2);
  PutLe(out, 28, 32, 2);
  PutLe(out, 30, alphaMask ? 3 : 0, 4);
  PutLe(out, 34, imageBytes, 4);
  if (alphaMask) {
    PutLe(out, 54, 0x00FF0000, 4);
    PutLe(out, 58, 0x0000FF00, 4);
    PutLe(out, 62, 0x000000FF, 4);
    PutLe(out, 66, 0xFF000000, 4);
    PutLe(out, 70, 0x73524742, 4);  // 'sRGB'
  }
  for (int y = 0; y < height; ++y) {
    const std::size_t row = offset + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
    for (int i = 0; i < width * 4; ++i)
      out[row + static_cast<std::size_t>(i)] = bgra[static_cast<std::size_t>(y * width * 4 + i)];
  }
  return out;
}

// An icon file whose entries are the PNG files given, in that order.
inline Bytes IconOfPngs(const std::vector<std::pair<int, Bytes>>& sizedPngs) {
  const std::size_t count = sizedPngs.size();
  Bytes out(6 + 16 * count, 0);
  PutLe(out, 2, 1, 2);
  PutLe(out, 4, static_cast<std::uint32_t>(count), 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [size, png] = sizedPngs[i];
    const std::size_t entry = 6 + 16 * i;
    out[entry] = static_cast<std::uint8_t>(size);
    out[entry + 1] = static_cast<std::uint8_t>(size);
    PutLe(out, entry + 4, 1, 2);
    PutLe(out, entry + 6, 32, 2);
    PutLe(out, entry + 8, static_cast<std::uint32_t>(png.size()), 4);
    PutLe(out, entry + 12, static_cast<std::uint32_t>(out.size()), 4);
    out.insert(out.end(), png.begin(), png.end());
  }
  return out;
}

}  // namespace velmora::test
