// Writing a surface as a PNG file: signature, IHDR (8-bit true colour, no
// interlacing), the Sub-filtered rows as one zlib stream at level 7 cut into
// IDAT chunks of 65,535 bytes and a last one of the rest, IEND. Nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace velmora {

inline constexpr int kPngCompressionLevel = 7;
inline constexpr std::size_t kMaxIdatBytes = 65535;

// The complete PNG file for the surface.
std::vector<std::uint8_t> EncodePng(const TSurface& surface);

// Creates or replaces the file and writes the surface into it.
// Throws EFCreateError "Cannot create file "%s". %s" when the file cannot be
// created, and EWriteError when writing or closing fails; a file that could
// not be written whole is removed, so none is left that looks complete.
void SavePngFile(const TSurface& surface, const std::string& fileName);

}  // namespace velmora
