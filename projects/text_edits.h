// Edits of the text files a project owns, at the places their parsers found
// (pugixml, gumbo, the project.pbxproj reader): where a line starts, which
// line end the file uses, and a set of edits applied at once, every other
// byte kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::projects {

// Where the line that holds byte `at` starts.
inline std::size_t LineStart(std::string_view text, std::size_t at) {
  const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return newline == std::string_view::npos ? 0 : newline + 1;
}

// The line end of the text, for the lines an edit adds: CR LF when its first
// line break is one (as Windows editors and checkouts write them), else LF.
inline std::string LineEnd(std::string_view text) {
  const std::size_t newline = text.find('\n');
  return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// The bytes [begin, end) replaced by `text`; an insertion when begin == end.
struct TextEdit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

// The text with the edits made, in the order of their places (edits at one
// place in the order given). An edit that starts inside one made before it
// is left out: callers make edits that never overlap.
inline std::string ApplyEdits(std::string_view text, std::vector<TextEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) { return a.begin < b.begin; });
  std::string out;
  std::size_t cursor = 0;
  for (const TextEdit& e : edits) {
    if (e.begin < cursor) continue;
    out.append(text, cursor, e.begin - cursor);
    out += e.text;
    cursor = e.end;
  }
  out.append(text.substr(cursor));
  return out;
}

}  // namespace velmora::projects
