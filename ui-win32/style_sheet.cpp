/*
 * Turns the text of a style sheet into a table of properties by selector and answers lookups in it
 * as text, colour, colour ramp or pixel length. Parsing takes the name from the first line, strips
 * comments, then cuts the rest into selector lists and blocks; selectors, property names and
 * values are stored with their blanks collapsed. The typed lookups go through Property and
 * interpret the stored text on each call, so a malformed value shows up as an empty optional
 * there, not as a parse failure.
 */
#include "ui-win32/style_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/core/ascii.h"

namespace velmora::style {

namespace {

constexpr std::string_view kNameTag = "Style name:";

// The result is a view into the argument's characters, so it must not outlive them.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Runs of blanks become one space, so "QTabBar::tab:hover:!selected" and a
// selector written over two lines compare alike.
std::string Collapse(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : Trim(text)) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    // A run's space is written only once a further character follows. PixelsOf relies on this when
    // it splits a value at single spaces.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string WithoutComments(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("/*", at);
    if (open == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const std::size_t close = text.find("*/", open + 2);
    // An unclosed comment swallows the rest of the text.
    if (close == std::string_view::npos) break;
    at = close + 2;
  }
  return out;
}

// "#rrggbb" at the start of text.
std::optional<Colour> HexColour(std::string_view text) {
  if (text.size() < 7 || text[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i)
    if ((v[i] = HexDigit(text[1 + i])) < 0) return std::nullopt;
  if (text.size() > 7 && HexDigit(text[7]) >= 0) return std::nullopt;  // not six digits
  return Colour{static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                static_cast<std::uint8_t>(v[4] * 16 + v[5])};
}

// Passes over a '#' that starts no six-digit colour and tries the next, so "1px solid #102030"
// gives 16, 32, 48.
std::optional<Colour> FirstColour(std::string_view value) {
  for (std::size_t at = value.find('#'); at != std::string_view::npos; at = value.find('#', at + 1))
    if (auto colour = HexColour(value.substr(at))) return colour;
  return std::nullopt;
}

}  // namespace

// Expects stops in ascending order, which RampOf ensures. Positions before the first stop or after
// the last take that stop's colour; an empty ramp gives a default Colour.
Colour Ramp::At(double t) const {
  if (stops.empty()) return {};
  if (t <= stops.front().first) return stops.front().second;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const auto& [p1, c1] = stops[i];
    if (t > p1) continue;
    const auto& [p0, c0] = stops[i - 1];
    // With a channel at 100 in stop 0 and 200 in stop 0.5, t = 0.25 gives f = 0.5 and the channel
    // 150. Of two stops at one position, the first colours the position itself and the second
    // starts the blend after it.
    const double f = p1 > p0 ? (t - p0) / (p1 - p0) : 1.0;
    const auto mix = [f](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
    };
    return {mix(c0.r, c1.r), mix(c0.g, c1.g), mix(c0.b, c1.b)};
  }
  return stops.back().second;
}

std::string StyleNameOf(std::string_view text) {
  const std::size_t end = text.find('\n');
  const std::string_view first = Trim(text.substr(0, end));
  if (first.size() < 4 || first.substr(0, 2) != "/*" || first.substr(first.size() - 2) != "*/") return {};
  const std::string_view inner = first.substr(2, first.size() - 4);
  const std::size_t at = inner.find(kNameTag);
  if (at == std::string_view::npos) return {};
  return std::string(Trim(inner.substr(at + kNameTag.size())));
}

std::optional<StyleSheet> StyleSheet::Parse(std::string_view text) {
  StyleSheet sheet;
  // The name sits in a comment, so it is read from the raw text before comments are removed. A
  // sheet without one is refused.
  sheet.name_ = StyleNameOf(text);
  if (sheet.name_.empty()) return std::nullopt;
  const std::string body = WithoutComments(text);
  std::size_t at = 0;
  while (true) {
    const std::size_t open = body.find('{', at);
    if (open == std::string::npos) break;
    const std::size_t close = body.find('}', open + 1);
    // Blocks do not nest: the first '}' ends one. An unclosed block ends the parse, and the rules
    // before it stay.
    if (close == std::string::npos) break;
    const std::string_view selectors = std::string_view(body).substr(at, open - at);
    const std::string_view block = std::string_view(body).substr(open + 1, close - open - 1);
    at = close + 1;

    std::map<std::string, std::string, std::less<>> properties;
    std::size_t from = 0;
    while (from < block.size()) {
      std::size_t semi = block.find(';', from);
      if (semi == std::string_view::npos) semi = block.size();
      const std::string_view declaration = block.substr(from, semi - from);
      from = semi + 1;
      // Only the first colon separates name from value, so the colons of a gradient's "stop:"
      // parts stay in the value.
      const std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      properties[Collapse(declaration.substr(0, colon))] = Collapse(declaration.substr(colon + 1));
    }
    std::size_t start = 0;
    while (start <= selectors.size()) {
      std::size_t comma = selectors.find(',', start);
      if (comma == std::string_view::npos) comma = selectors.size();
      const std::string selector = Collapse(selectors.substr(start, comma - start));
      start = comma + 1;
      if (selector.empty()) continue;
      auto& rule = sheet.rules_[selector];
      // Rules for the same selector merge by property: a later block replaces the values it names
      // and leaves the others.
      for (const auto& [name, value] : properties) rule[name] = value;
    }
  }
  return sheet;
}

// Selectors match by exact text, with no fallback to a more general one, so callers pass them in
// collapsed form.
std::optional<std::string> StyleSheet::Property(std::string_view selector, std::string_view property) const {
  const auto rule = rules_.find(selector);
  if (rule == rules_.end()) return std::nullopt;
  const auto value = rule->second.find(property);
  if (value == rule->second.end()) return std::nullopt;
  return value->second;
}

std::optional<Colour> StyleSheet::ColourOf(std::string_view selector, std::string_view property) const {
  const auto value = Property(selector, property);
  return value ? FirstColour(*value) : std::nullopt;
}

std::optional<Ramp> StyleSheet::RampOf(std::string_view selector, std::string_view property) const {
  const auto value = Property(selector, property);
  if (!value) return std::nullopt;
  const std::string_view text = *value;
  if (text.find("gradient(") == std::string_view::npos) {
    const auto colour = FirstColour(text);
    if (!colour) return std::nullopt;
    // A plain colour becomes a ramp of one stop, which has the same colour at each position.
    return Ramp{{{0.0, *colour}}};
  }
  Ramp ramp;
  constexpr std::string_view kStop = "stop:";
  for (std::size_t at = text.find(kStop); at != std::string_view::npos; at = text.find(kStop, at + 1)) {
    // strtod needs a terminated string, which a view does not promise, hence the short copy.
    const std::string position(text.substr(at + kStop.size(), 16));
    char* end = nullptr;
    const double t = std::strtod(position.c_str(), &end);
    if (end == position.c_str() || t < 0 || t > 1) return std::nullopt;
    const std::size_t hash = text.find('#', at);
    const auto colour = hash == std::string_view::npos ? std::nullopt : HexColour(text.substr(hash));
    if (!colour) return std::nullopt;
    if (!ramp.stops.empty() && t < ramp.stops.back().first) return std::nullopt;  // stops out of order
    ramp.stops.emplace_back(t, *colour);
  }
  if (ramp.stops.empty()) return std::nullopt;
  return ramp;
}

std::optional<int> StyleSheet::PixelsOf(std::string_view selector, std::string_view property,
                                        std::size_t index) const {
  const auto value = Property(selector, property);
  if (!value) return std::nullopt;
  // The value's blank-separated words; a length is digits followed by "px".
  std::size_t found = 0;
  std::size_t at = 0;
  const std::string& text = *value;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view word = std::string_view(text).substr(at, end - at);
    at = end + 1;
    // At most eight characters with "px" leaves six digits, so the number built below cannot
    // overflow an int.
    if (word.size() < 3 || word.substr(word.size() - 2) != "px" || word.size() > 8) continue;
    const std::string_view digits = word.substr(0, word.size() - 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // The index counts lengths only, from zero: in "4px solid 8px", index 1 gives 8 and index 2
    // gives nothing.
    if (found++ < index) continue;
    int number = 0;
    for (char c : digits) number = number * 10 + (c - '0');
    return number;
  }
  return std::nullopt;
}

}  // namespace velmora::style
