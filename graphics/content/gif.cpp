// GIF content of TWICImage, decoded by giflib from memory.
//
// The picture is the first frame at its own size, as the imaging component
// delivers frame 0: its position on the logical screen and the frames after
// it are not used. The colour chosen by the graphic control extension that
// precedes the frame becomes transparent.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/content/decoders.h"

namespace velmora::wic {

namespace {

struct MemoryInput {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
  std::size_t Left() const { return data.size() - position; }
};

int ReadInput(GifFileType* gif, GifByteType* buffer, int size) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  if (size <= 0) return 0;
  const std::size_t count = std::min(input->Left(), static_cast<std::size_t>(size));
  std::memcpy(buffer, input->data.data() + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Most pixels the rest of the file can encode. An LZW code takes at least one
// bit (giflib accepts code sizes below the usual minimum of 2) and stands for
// at most 4096 pixels, the longest string its table can hold. A frame larger
// than this is cut short whatever its data, so it is refused before its
// picture is allocated.
std::uint64_t MostPixelsEncodable(std::size_t bytesLeft) { return (std::uint64_t{bytesLeft} * 8 + 1) * 4096; }

// Row order of an interlaced frame: four passes over the rows.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int kStart[4] = {0, 4, 2, 1};
  constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

RgbaImage DecodeFrame(GifFileType* gif, const MemoryInput& input, int transparent) {
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0) FailInvalidStream();
  CheckPictureSize(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height));
  const auto pixels = CheckedMul(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height));
  if (!pixels || *pixels > MostPixelsEncodable(input.Left())) FailInvalidStream();
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) FailInvalidStream();

  RawPixels image(static_cast<std::uint32_t>(desc.Width), static_cast<std::uint32_t>(desc.Height));
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  for (const int y : RowOrder(desc.Height, desc.Interlace)) {
    if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) FailInvalidStream();
    std::uint8_t* out = image.Row(static_cast<std::uint32_t>(y));
    for (const GifPixelType index : line) {
      if (index == transparent) {
        // Transparent: the colour is kept, alpha 0.
        const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
        out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue, out[3] = 0;
      } else if (index < map->ColorCount) {
        const GifColorType& c = map->Colors[index];
        out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue, out[3] = 255;
      } else {
        // An index past the colour table: opaque black.
        out[0] = out[1] = out[2] = 0, out[3] = 255;
      }
      out += 4;
    }
  }
  return image.ToImage();
}

}  // namespace

RgbaImage DecodeGif(std::span<const std::uint8_t> data) {
  MemoryInput input{data};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadInput, &error));
  if (!gif) FailInvalidStream();

  int transparent = NO_TRANSPARENT_COLOR;
  // Every record consumes at least one byte, so the loop ends with the data.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) FailInvalidStream();
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE:
        if (DGifGetImageDesc(gif.get()) != GIF_OK) FailInvalidStream();
        return DecodeFrame(gif.get(), input, transparent);
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) FailInvalidStream();
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
          GraphicsControlBlock control{};
          if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
        }
        while (block) {
          if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) FailInvalidStream();
        }
        break;
      }
      default:
        // The trailer, or a record type giflib does not know, before any frame.
        FailInvalidStream();
    }
  }
}

}  // namespace velmora::wic
