// The decoders behind TWICImage: one per content format it reads with a
// general-purpose library (TIFF, JPEG, GIF). Each one takes the whole file,
// returns the first picture as straight-alpha RGBA, rows top to bottom, and
// fails with EInvalidGraphic "Invalid stream format" when it cannot decode the
// content, or with EPictureTooLarge when the header asks for more than the
// picture limits allow.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/rgba_image.h"

namespace velmora::wic {

inline constexpr const char* kInvalidStreamFormat = "Invalid stream format";

// Throws EInvalidGraphic "Invalid stream format".
[[noreturn]] void FailInvalidStream();

// First page (first directory) of a TIFF file, classic or BigTIFF.
RgbaImage DecodeTiff(std::span<const std::uint8_t> data);

// A JPEG file (JFIF, Exif or Adobe), grey, YCbCr, RGB, CMYK or YCCK.
RgbaImage DecodeJpeg(std::span<const std::uint8_t> data);

// The first frame of a GIF file at its own size, with its transparent colour.
RgbaImage DecodeGif(std::span<const std::uint8_t> data);

}  // namespace velmora::wic
