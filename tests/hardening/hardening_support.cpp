#include "tests/hardening/hardening_support.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <typeinfo>
#include <vector>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"

namespace velmora::hardening {

namespace {

// The failures a kind may report for a damaged file, besides a picture above
// the size limits (EPictureTooLarge), which every kind may report.
bool Described(PictureKind kind, const Exception& e) {
  if (dynamic_cast<const EPictureTooLarge*>(&e) != nullptr) return true;
  const std::string message = e.what();
  switch (kind) {
    case PictureKind::Png:
      return dynamic_cast<const EPNGError*>(&e) != nullptr;
    case PictureKind::Bitmap:
      return dynamic_cast<const EReadError*>(&e) != nullptr ||
             (typeid(e) == typeid(EInvalidGraphic) && message == "Bitmap image is not valid");
    case PictureKind::Icon:
      return dynamic_cast<const EReadError*>(&e) != nullptr ||
             (typeid(e) == typeid(EInvalidGraphic) && message == "Icon image is not valid");
    case PictureKind::Metafile:
      return typeid(e) == typeid(EInvalidGraphic) && message == "Metafile is not valid";
    case PictureKind::Wic:
      return typeid(e) == typeid(EInvalidGraphic) && message == "Invalid stream format";
  }
  return false;
}

std::string Describe(const std::exception& e) { return std::string(typeid(e).name()) + " \"" + e.what() + "\""; }

// Leaves freed heap blocks full of a pattern, so that a reader that uses
// memory it never wrote sees other bytes on its next run. Blocks above
// 64 KiB are left out: the allocator maps those afresh, and the system hands
// out fresh pages zeroed anyway.
void DirtyHeap() {
  for (std::size_t size = 64; size <= (std::size_t{64} << 10); size *= 2) {
    std::vector<std::uint8_t*> blocks;
    for (int i = 0; i < 4; ++i) {
      auto* p = static_cast<std::uint8_t*>(::operator new(size));
      std::memset(p, 0xA5 + i, size);
      blocks.push_back(p);
    }
    for (std::uint8_t* p : blocks) ::operator delete(p);
  }
}

struct Drawn {
  int width = 0, height = 0;
  std::vector<std::uint8_t> at16, at48;
};

// Loads and draws; a failure of any kind escapes.
Drawn LoadAndDraw(PictureKind kind, std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<TGraphic> picture = NewGraphic(kind);
  picture->LoadFromBytes(bytes);
  Drawn d{picture->Width(), picture->Height(), {}, {}};
  TSurface s16(16, 16, kWhite), s48(48, 48, kWhite);
  picture->StretchDraw(s16);
  picture->StretchDraw(s48);
  d.at16 = s16.Pixels();
  d.at48 = s48.Pixels();
  return d;
}

std::optional<std::uint64_t> StatusField(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::stoull(line.substr(n)) * 1024;  // "NNN kB"
  }
  return std::nullopt;
}

std::string Problem(PictureKind kind, std::span<const std::uint8_t> bytes, bool& loaded) {
  Drawn first;
  try {
    first = LoadAndDraw(kind, bytes);
  } catch (const Exception& e) {
    return Described(kind, e) ? "" : "undescribed failure " + Describe(e);
  } catch (const std::exception& e) {
    return "foreign exception " + Describe(e);
  } catch (...) {
    return "exception of no standard type";
  }
  loaded = true;
  if (first.width < 0 || first.height < 0) return "negative size";
  if (kind != PictureKind::Metafile &&
      static_cast<std::uint64_t>(first.width) * static_cast<std::uint64_t>(first.height) > kMaxPicturePixels)
    return "a picture above the pixel limit loaded";

  DirtyHeap();
  try {
    const Drawn again = LoadAndDraw(kind, bytes);
    if (again.width != first.width || again.height != first.height) return "a second load gave another size";
    if (again.at16 != first.at16 || again.at48 != first.at48)
      return "a second load drew other pixels (memory read before it was written?)";
  } catch (const std::exception& e) {
    return "a second load failed: " + Describe(e);
  }
  return "";
}

}  // namespace

Outcome Check(PictureKind kind, std::span<const std::uint8_t> bytes) {
  Outcome outcome;
  outcome.problem = Problem(kind, bytes, outcome.loaded);
  return outcome;
}

void RepairPngCrcs(std::vector<std::uint8_t>& png) {
  std::size_t at = 8;
  while (png.size() >= at + 12) {
    const std::uint64_t length = (std::uint64_t{png[at]} << 24) | (std::uint64_t{png[at + 1]} << 16) |
                                 (std::uint64_t{png[at + 2]} << 8) | png[at + 3];
    if (length > png.size() - at - 12) break;
    const std::size_t crcAt = at + 8 + static_cast<std::size_t>(length);
    const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i) png[crcAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at = crcAt + 4;
  }
}

std::optional<PictureKind> KindOfFolder(const std::string& folder) {
  if (folder == "png") return PictureKind::Png;
  if (folder == "bmp") return PictureKind::Bitmap;
  if (folder == "ico") return PictureKind::Icon;
  if (folder == "metafile") return PictureKind::Metafile;
  if (folder == "content") return PictureKind::Wic;
  return std::nullopt;
}

PictureKind KindOfSelector(std::uint8_t selector) {
  constexpr PictureKind kKinds[] = {PictureKind::Png, PictureKind::Bitmap, PictureKind::Icon,
                                    PictureKind::Metafile, PictureKind::Wic};
  return kKinds[selector % std::size(kKinds)];
}

void ResetPeakMemory() {
  // Writing 5 to clear_refs resets the peak resident size (Linux 4.0 on).
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::optional<std::uint64_t> PeakMemory() { return StatusField("VmHWM:"); }
std::optional<std::uint64_t> CurrentMemory() { return StatusField("VmRSS:"); }

}  // namespace velmora::hardening
