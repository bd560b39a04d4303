#include "icons/packager/style_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/core/ascii.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/resample.h"

namespace velmora {

std::string_view FilterName(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::Nearest: return "nearest";
    case ResampleFilter::Box: return "box";
    case ResampleFilter::Lanczos: return "lanczos";
  }
  return {};
}

std::optional<ResampleFilter> FilterByName(std::string_view name) {
  for (const ResampleFilter f : kResampleFilters)
    if (FilterName(f) == name) return f;
  return std::nullopt;
}

std::optional<double> PaddingFromText(std::string_view text) {
  std::string_view number = TrimSpaces(text);
  if (!number.empty() && number.back() == '%') number.remove_suffix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
      value < 0 || value >= kMaxPaddingPercent)
    return std::nullopt;
  return value;
}

std::optional<Rgb> ColourFromText(std::string_view text) {
  const std::string name = AsciiLower(TrimSpaces(text));
  std::string_view hex = name;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  const bool allHex = std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigit(c) >= 0; });
  if (name == "white") return kWhite;
  if (name == "black") return Rgb{0, 0, 0};
  if (allHex && hex.size() == 6) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])); };
    return Rgb{byte(0), byte(2), byte(4)};
  }
  if (allHex && hex.size() == 3 && name.front() == '#') {
    const auto nibble = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(hex[i]) * 17); };
    return Rgb{nibble(0), nibble(1), nibble(2)};
  }
  return std::nullopt;
}

std::optional<std::optional<Rgb>> BackgroundFromText(std::string_view text) {
  if (AsciiLower(TrimSpaces(text)) == "none") return std::optional<Rgb>();
  if (const std::optional<Rgb> colour = ColourFromText(text)) return colour;
  return std::nullopt;
}

std::string ColourText(Rgb colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.r, colour.g, colour.b);
  return hex;
}

std::optional<bool> IcnsOnGridByName(std::string_view name) {
  for (const auto& [shape, onGrid] : kIcnsShapes)
    if (name == shape) return onGrid;
  return std::nullopt;
}

std::string AndroidResourceNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.front() < 'a' || name.front() > 'z') return "must start with a lowercase letter";
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return "may only hold lowercase letters, digits and '_'";
  return {};
}

}  // namespace velmora
