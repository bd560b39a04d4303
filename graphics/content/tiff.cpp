// TIFF content of TWICImage, decoded by libtiff from memory.
//
// libtiff's RGBA interface does the colour work (palette, grey, bilevel,
// 16-bit samples, YCbCr, CMYK, separate planes, every codec the library was
// built with) and honours the Orientation tag. It delivers premultiplied
// (associated) alpha whatever the file stores: straight alpha is multiplied
// in, associated alpha passes unchanged. We turn that back into straight
// alpha for RgbaImage; blending it again gives exactly the premultiplied
// colour libtiff produced.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/content/decoders.h"

namespace velmora::wic {

namespace {

// libtiff allocates strip and tile buffers and tag arrays itself. None of them
// needs more than the largest picture we accept held as 8-bit RGBA (1 GiB), so
// a larger request can only come from a damaged or hostile header and is
// refused by libtiff before it allocates.
constexpr std::uint64_t kMaxTiffAllocation = kMaxPicturePixels * 4;

// Largest stored pixel. The RGBA conversion reads at most four colour
// samples and one alpha sample of up to 16 bits each; 512 bits leaves room for
// a dozen extra channels beside them. A larger pixel carries nothing that can
// be shown and multiplies every strip buffer libtiff allocates, so only a
// damaged header asks for it.
constexpr std::uint32_t kMaxStoredPixelBits = 512;

// A tile may reach past the picture (writers use one tile size for every
// picture, 256 x 256 for a 100 x 40 one), but no writer uses tiles above
// 1024 x 1024: a tile with more pixels than both the whole picture and a
// 2048 x 2048 square only makes libtiff allocate and clear a buffer that the
// picture cannot fill.
constexpr std::uint64_t kMaxTilePixelsBeyondPicture = std::uint64_t{1} << 22;

// Most bytes one stored byte can decode to, for the codecs whose decoder
// reports data that ends before the strip or tile is full as an error (we
// decode with stop-on-error, so such a block fails the load anyway). A block
// whose stored bytes cannot reach its decoded size is refused before libtiff
// allocates and clears a buffer of that size for it. 0: no simple bound, or
// short data is only a warning; the block is left to the codec.
std::uint64_t MaxExpansion(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      // A run is a count byte and one byte repeated at most 128 times.
      return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      // The longest deflate match copies 258 bytes, and a match takes at
      // least two bits (one-bit length and distance codes): 1032 per byte.
      return 1032;
    case COMPRESSION_LZW:
      // Every code takes at least 9 bits and yields one table string. Each
      // table entry is its prefix plus one byte and the 12-bit codes reach at
      // most 4096 entries, so no string is longer than 4096 bytes; 4096 per
      // stored byte is a safe ceiling.
      return 4096;
    default:
      return 0;
  }
}

// Refuses a picture one of whose strips or tiles stores fewer bytes than its
// codec needs to fill it. The stored bytes are those the directory gives
// (after libtiff's own repair of a bogus byte count of an uncompressed strip)
// and that the file really holds past the block's offset: reading past the
// end of the file is an error as well.
void CheckBlocksCanBeFilled(TIFF* tif, std::uint64_t fileSize, std::uint32_t height) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const std::uint64_t expansion = MaxExpansion(compression);
  if (expansion == 0) return;

  const bool tiled = TIFFIsTiled(tif);
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint64_t* offsets = nullptr;
  std::uint64_t* byteCounts = nullptr;
  if (!TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &byteCounts) || !offsets ||
      !byteCounts || count == 0)
    FailInvalidStream();

  // Every tile decodes to a whole tile, also at the picture's edges. Strips
  // hold RowsPerStrip rows each, except the last strip of each plane, which
  // holds the rows left (planar-separate pictures have one run of strips per
  // sample).
  std::uint64_t fullSize = 0, lastSize = 0;
  std::uint32_t stripsPerPlane = 1;
  if (tiled) {
    fullSize = lastSize = TIFFTileSize64(tif);
  } else {
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
    stripsPerPlane = height / rowsPerStrip + (height % rowsPerStrip != 0 ? 1 : 0);
    const std::uint32_t lastRows = height - (stripsPerPlane - 1) * rowsPerStrip;
    fullSize = TIFFVStripSize64(tif, rowsPerStrip);
    lastSize = TIFFVStripSize64(tif, lastRows);
  }
  if (fullSize == 0 || lastSize == 0) FailInvalidStream();

  for (std::uint32_t i = 0; i < count; ++i) {
    const bool last = !tiled && i % stripsPerPlane == stripsPerPlane - 1;
    const std::uint64_t decoded = last ? lastSize : fullSize;
    const std::uint64_t inFile = offsets[i] < fileSize ? fileSize - offsets[i] : 0;
    const std::uint64_t stored = std::min(byteCounts[i], inFile);
    const std::optional<std::uint64_t> reach = CheckedMul(stored, expansion);
    if (reach && *reach < decoded) FailInvalidStream();
  }
}

// The file held in memory, as libtiff's client procedures see it.
struct MemoryFile {
  std::span<const std::uint8_t> data;
  std::uint64_t position = 0;
  bool failed = false;  // libtiff reported an error
  // The picture's size when libtiff's own size arithmetic overflowed on it
  // (its tmsize_t has 32 bits in a 32-bit program, so a row of more than
  // 2 GiB ends the open there): the size limit then decides the failure, as
  // it does where libtiff goes on.
  std::uint32_t overflowWidth = 0, overflowHeight = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size <= 0 || file->position >= file->data.size()) return 0;
  const std::uint64_t left = file->data.size() - file->position;
  const std::uint64_t count = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(size));
  std::memcpy(buffer, file->data.data() + file->position, static_cast<std::size_t>(count));
  file->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  constexpr toff_t kSeekFailed = static_cast<toff_t>(-1);
  std::uint64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file->position; break;
    case SEEK_END: base = file->data.size(); break;
    default: return kSeekFailed;
  }
  // libtiff passes a negative relative offset as its two's complement.
  const auto delta = static_cast<std::int64_t>(offset);
  if (whence == SEEK_SET && delta < 0) return kSeekFailed;
  std::uint64_t target;
  if (delta < 0) {
    const std::uint64_t back = static_cast<std::uint64_t>(-(delta + 1)) + 1;
    if (back > base) return kSeekFailed;
    target = base - back;
  } else {
    const auto sum = CheckedAdd(base, static_cast<std::uint64_t>(delta));
    if (!sum) return kSeekFailed;
    target = *sum;
  }
  // A position past the end is allowed, as for a file: reads there give 0 bytes.
  file->position = target;
  return target;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Per-open handlers: errors mark the load failed, warnings are dropped. The
// return value 1 tells libtiff the message was handled, so its process-wide
// handlers (which print to standard error) are not called.
int OnError(TIFF* tif, void* user, const char*, const char* format, va_list) {
  auto* file = static_cast<MemoryFile*>(user);
  file->failed = true;
  if (tif != nullptr && format != nullptr && std::strstr(format, "Integer overflow") != nullptr) {
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &file->overflowWidth);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &file->overflowHeight);
  }
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFreer {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::uint8_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
}

}  // namespace

RgbaImage DecodeTiff(std::span<const std::uint8_t> data) {
  MemoryFile file{data};
  std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
  if (!options) FailInvalidStream();
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxTiffAllocation));

  // "m": never map the file; our map procedure declines anyway.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("TIFF content", "rm", &file, ReadProc, WriteProc, SeekProc,
                                                          CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
  if (!tif || file.failed) {
    if (file.overflowWidth != 0 && file.overflowHeight != 0) CheckPictureSize(file.overflowWidth, file.overflowHeight);
    FailInvalidStream();
  }

  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0)
    FailInvalidStream();
  char reason[1024];
  if (!TIFFRGBAImageOK(tif.get(), reason)) FailInvalidStream();
  CheckPictureSize(width, height);
  std::uint16_t samples = 0, bits = 0;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  if (std::uint32_t{samples} * bits > kMaxStoredPixelBits) FailInvalidStream();

  if (TIFFIsTiled(tif.get())) {
    std::uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &tileLength);
    const std::uint64_t tilePixels = std::uint64_t{tileWidth} * tileLength;
    if (tilePixels > std::max<std::uint64_t>(std::uint64_t{width} * height, kMaxTilePixelsBeyondPicture))
      FailInvalidStream();
  }
  // A strip or tile that libtiff would have to hold whole is checked here, so
  // a legal picture of unusual layout gets the size failure, not a decoding one.
  const std::uint64_t block = TIFFIsTiled(tif.get()) ? TIFFTileSize64(tif.get()) : TIFFStripSize64(tif.get());
  if (file.failed || block == 0) FailInvalidStream();
  if (block > kMaxTiffAllocation) {
    throw EPictureTooLarge("The picture is too large to load: one block of its data takes " + std::to_string(block) +
                           " bytes, more than the limit of " + std::to_string(kMaxTiffAllocation) + " bytes");
  }

  CheckBlocksCanBeFilled(tif.get(), data.size(), height);
  if (file.failed) FailInvalidStream();

  RawPixels raw(width, height);
  // libtiff writes one 32-bit value per pixel (red in the low byte, alpha in
  // the high byte); the buffer has 4 bytes per pixel and the alignment of
  // operator new.
  auto* raster = reinterpret_cast<std::uint32_t*>(raw.Data());
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) || file.failed)
    FailInvalidStream();

  RgbaImage image = RgbaImage::Allocate(static_cast<int>(width), static_cast<int>(height));
  const std::uint8_t* in = raw.Data();
  for (std::uint8_t* out = image.pixels.data(); out != image.pixels.data() + image.pixels.size(); out += 4, in += 4) {
    std::uint32_t abgr;
    std::memcpy(&abgr, in, 4);
    const std::uint32_t a = TIFFGetA(abgr);
    out[0] = Unpremultiply(TIFFGetR(abgr), a);
    out[1] = Unpremultiply(TIFFGetG(abgr), a);
    out[2] = Unpremultiply(TIFFGetB(abgr), a);
    out[3] = static_cast<std::uint8_t>(a);
  }
  return image;
}

}  // namespace velmora::wic
