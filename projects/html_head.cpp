#include "projects/html_head.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include <gumbo.h>

#include "projects/owned_files.h"
#include "projects/text_edits.h"

namespace velmora::projects {

namespace {

// The parser's errors are not used; a bound keeps their record small on a
// page full of them.
constexpr int kMaxRecordedErrors = 16;

using Output = std::unique_ptr<GumboOutput, void (*)(GumboOutput*)>;

Output Parse(const std::string& html) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = kMaxRecordedErrors;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  return Output(output, [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
}

const GumboElement* HeadElement(const GumboOutput& output) {
  if (output.root == nullptr || output.root->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& children = output.root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* node = static_cast<const GumboNode*>(children.data[i]);
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_HEAD) return &node->v.element;
  }
  return nullptr;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Whether the rel attribute's value has the token.
bool HasRel(const GumboElement& element, std::string_view rel) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, "rel");
  if (attribute == nullptr) return false;
  const std::string_view value = attribute->value;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsSpace(value[i])) ++i;
    std::size_t end = i;
    while (end < value.size() && !IsSpace(value[end])) ++end;
    if (end > i && SameIgnoringCase(value.substr(i, end - i), rel)) return true;
    i = end;
  }
  return false;
}

// A tag's place in the source text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The <link> elements of the group among the head's children, in source
// order; only those written in the source (the parser makes none, but
// skipping any it made keeps each place a place in the text).
std::vector<Span> GroupLinks(const GumboElement& head, const std::string& html, const HeadLinks& group) {
  std::vector<Span> spans;
  for (unsigned i = 0; i < head.children.length; ++i) {
    const auto* node = static_cast<const GumboNode*>(head.children.data[i]);
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_LINK) continue;
    const GumboElement& link = node->v.element;
    if (link.original_tag.length == 0 || !HasRel(link, group.rel)) continue;
    if (!group.hrefs.empty()) {
      const GumboAttribute* href = gumbo_get_attribute(&link.attributes, "href");
      if (href == nullptr || std::find(group.hrefs.begin(), group.hrefs.end(), href->value) == group.hrefs.end()) continue;
    }
    const std::size_t begin = static_cast<std::size_t>(link.original_tag.data - html.data());
    spans.push_back({begin, begin + link.original_tag.length});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  return spans;
}

// The spaces and tabs before `at` when nothing else stands between the line's
// start and it; nullopt otherwise.
std::optional<std::string> IndentBefore(const std::string& html, std::size_t at) {
  const std::size_t start = LineStart(html, at);
  const std::string_view before = std::string_view(html).substr(start, at - start);
  if (before.find_first_not_of(" \t") != std::string_view::npos) return std::nullopt;
  return std::string(before);
}

// The indentation of the head's children: the last element child's that
// starts its line; else the head's own and two spaces.
std::string ChildIndent(const GumboElement& head, const std::string& html) {
  for (unsigned i = head.children.length; i-- > 0;) {
    const auto* node = static_cast<const GumboNode*>(head.children.data[i]);
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.original_tag.length == 0) continue;
    if (std::optional<std::string> indent =
            IndentBefore(html, static_cast<std::size_t>(node->v.element.original_tag.data - html.data())))
      return *indent;
  }
  return IndentBefore(html, static_cast<std::size_t>(head.original_tag.data - html.data())).value_or("") + "  ";
}

std::string WithGroup(const std::string& html, const std::string& path, const HeadLinks& group) {
  const Output output = Parse(html);
  if (!output) throw OwnedFileError(path + ": cannot be parsed as HTML");
  const GumboElement* head = HeadElement(*output);
  // The parser gives the head the token that ended it as its end tag (a
  // </body> or </html> that closes it too): only a </head> of its own is one.
  const auto startsWith = [](const GumboStringPiece& tag, std::string_view text) {
    return tag.length >= text.size() && SameIgnoringCase(std::string_view(tag.data, text.size()), text);
  };
  if (head == nullptr || !startsWith(head->original_tag, "<head"))
    throw OwnedFileError(path + ": has no <head> element for the " + group.rel +
                         " links (add <head>...</head> to the page, or set edit = false)");
  if (!startsWith(head->original_end_tag, "</head"))
    throw OwnedFileError(path + ": its <head> has no </head> end tag to add the " + group.rel +
                         " links before (add it, or set edit = false)");
  const std::size_t headBegin = static_cast<std::size_t>(head->original_tag.data - html.data());
  const std::size_t headEnd = static_cast<std::size_t>(head->original_end_tag.data - html.data());
  // The head's line end: its first line break's, else the page's.
  const std::string_view headText = std::string_view(html).substr(headBegin, headEnd - headBegin);
  const std::string eol = LineEnd(headText.find('\n') != std::string_view::npos ? headText : std::string_view(html));
  const std::vector<Span> existing = GroupLinks(*head, html, group);
  const std::vector<std::string>& tags = group.tags;

  std::vector<TextEdit> edits;
  const std::size_t kept = std::min(existing.size(), tags.size());
  for (std::size_t i = 0; i < kept; ++i)
    if (std::string_view(html).substr(existing[i].begin, existing[i].end - existing[i].begin) != tags[i])
      edits.push_back({existing[i].begin, existing[i].end, tags[i]});
  // Tags of ours the group no longer has: each with its line when it stands
  // alone on it.
  for (std::size_t i = kept; i < existing.size(); ++i) {
    Span span = existing[i];
    if (IndentBefore(html, span.begin)) {
      std::size_t after = span.end;
      while (after < html.size() && (html[after] == ' ' || html[after] == '\t')) ++after;
      if (after < html.size() && (html[after] == '\n' || html.compare(after, 2, "\r\n") == 0)) {
        span.begin = LineStart(html, span.begin);
        span.end = after + (html[after] == '\n' ? 1 : 2);
      }
    }
    edits.push_back({span.begin, span.end, ""});
  }
  if (tags.size() > existing.size()) {
    std::string added;
    if (!existing.empty()) {
      // After the group's last tag, on lines indented as that tag's.
      const std::string indent = IndentBefore(html, existing.back().begin).value_or("");
      for (std::size_t i = existing.size(); i < tags.size(); ++i) added += eol + indent + tags[i];
      edits.push_back({existing.back().end, existing.back().end, added});
    } else if (LineStart(html, headEnd) > headBegin && IndentBefore(html, headEnd)) {
      // Before the line of </head>.
      const std::string indent = ChildIndent(*head, html);
      for (const std::string& tag : tags) added += indent + tag + eol;
      const std::size_t at = LineStart(html, headEnd);
      edits.push_back({at, at, added});
    } else {
      // A head on one line keeps to it.
      for (const std::string& tag : tags) added += tag;
      edits.push_back({headEnd, headEnd, added});
    }
  }
  if (edits.empty()) return html;
  return ApplyEdits(html, std::move(edits));
}

}  // namespace

std::string WithHeadLinks(const std::string& html, const std::string& path, const std::vector<HeadLinks>& groups) {
  std::string text = html;
  for (const HeadLinks& group : groups) text = WithGroup(text, path, group);
  return text;
}

}  // namespace velmora::projects
