#include "icons/packager/icns_writer.h"
#include "graphics/core/byte_order.h"

#include <stdexcept>

#include "graphics/core/checked.h"

namespace velmora {

namespace {

void PutType(std::vector<std::uint8_t>& out, std::string_view type) {
  for (const char c : type) out.push_back(static_cast<std::uint8_t>(c));
}

}  // namespace

std::vector<std::uint8_t> EncodeIcns(std::span<const IcnsElement> elements) {
  constexpr std::uint64_t kHeader = 8;  // type and length of the file or of one element
  // Every length is a 32-bit field; the sum is checked before anything is
  // written so a too-large family is refused instead of wrapping around.
  std::uint64_t total = kHeader + kHeader + 8 * static_cast<std::uint64_t>(elements.size());
  for (const IcnsElement& e : elements) {
    if (e.type.size() != 4) throw std::invalid_argument("icns element types are 4 characters");
    const auto next = CheckedAdd(total, kHeader + e.data.size());
    if (!next || *next > UINT32_MAX) throw std::invalid_argument("an icns file is limited to 4 GiB");
    total = *next;
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  PutType(out, "icns");
  AppendBe32(out, static_cast<std::uint32_t>(total));
  PutType(out, "TOC ");
  AppendBe32(out, static_cast<std::uint32_t>(kHeader + 8 * elements.size()));
  for (const IcnsElement& e : elements) {
    PutType(out, e.type);
    AppendBe32(out, static_cast<std::uint32_t>(kHeader + e.data.size()));
  }
  for (const IcnsElement& e : elements) {
    PutType(out, e.type);
    AppendBe32(out, static_cast<std::uint32_t>(kHeader + e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

}  // namespace velmora
