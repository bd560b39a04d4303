#include "tests/support/load_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "graphics/core/checked.h"

namespace velmora::test {

namespace {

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

// Draws a picture that loaded.
Drawn Draw(const TGraphic& picture) {
  Drawn d{picture.Width(), picture.Height(), {}, {}};
  TSurface s16(16, 16, kWhite), s48(48, 48, kWhite);
  picture.StretchDraw(s16);
  picture.StretchDraw(s48);
  d.at16 = s16.Pixels();
  d.at48 = s48.Pixels();
  return d;
}

std::string Problem(PictureKind kind, std::span<const std::uint8_t> bytes, LoadCheck& check) {
  const std::unique_ptr<TGraphic> picture = KindInfo(kind).create();
  Drawn first;
  bool read = false;
  try {
    picture->LoadFromBytes(bytes);
    read = true;
    first = Draw(*picture);
  } catch (const Exception& e) {
    if (!IsDescribedFailure(kind, e)) return "undescribed failure " + Describe(e);
    if (!read && (picture->Width() != 0 || picture->Height() != 0)) return "a failed load left a picture";
    return "";
  } catch (const std::exception& e) {
    return "foreign exception " + Describe(e);
  } catch (...) {
    return "exception of no standard type";
  }
  check.loaded = true;
  check.width = first.width;
  check.height = first.height;
  if (first.width < 0 || first.height < 0) return "negative size";
  if (KindInfo(kind).decodesPixels &&
      static_cast<std::uint64_t>(first.width) * static_cast<std::uint64_t>(first.height) > kMaxPicturePixels)
    return "a picture above the pixel limit loaded";

  DirtyHeap();
  try {
    const std::unique_ptr<TGraphic> again = KindInfo(kind).create();
    again->LoadFromBytes(bytes);
    const Drawn second = Draw(*again);
    if (second.width != first.width || second.height != first.height) return "a second load gave another size";
    if (second.at16 != first.at16 || second.at48 != first.at48)
      return "a second load drew other pixels (memory read before it was written?)";
  } catch (const std::exception& e) {
    return "a second load failed: " + Describe(e);
  }
  return "";
}

}  // namespace

std::string LoadOutcome(PictureKind kind, std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<TGraphic> picture = KindInfo(kind).create();
  std::string failure;
  try {
    picture->LoadFromBytes(bytes);
    return "ok";
  } catch (const EPictureTooLarge& e) {
    failure = std::string("too large: ") + e.what();
  } catch (const EReadError& e) {
    failure = std::string("read error: ") + e.what();
  } catch (const EInvalidGraphic& e) {
    failure = std::string("invalid: ") + e.what();
  }
  EXPECT_EQ(picture->Width(), 0) << "a failed load leaves the picture empty (" << failure << ")";
  EXPECT_EQ(picture->Height(), 0) << "a failed load leaves the picture empty (" << failure << ")";
  return failure;
}

bool IsDescribedFailure(PictureKind kind, const Exception& failure) {
  if (dynamic_cast<const EPictureTooLarge*>(&failure) != nullptr) return true;
  const KindFailure& described = KindInfo(kind).failure;
  if (described.readErrorWhenShort && dynamic_cast<const EReadError*>(&failure) != nullptr) return true;
  if (described.invalidText.empty()) return dynamic_cast<const EPNGError*>(&failure) != nullptr;
  if (typeid(failure) != typeid(EInvalidGraphic)) return false;
  const std::string_view text = failure.what();
  return described.invalidTextStartsOnly ? text.starts_with(described.invalidText) : text == described.invalidText;
}

LoadCheck CheckLoad(PictureKind kind, std::span<const std::uint8_t> bytes) {
  LoadCheck check;
  check.problem = Problem(kind, bytes, check);
  return check;
}

}  // namespace velmora::test
