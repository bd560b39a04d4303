// The <link> tags sync writes into a web app's own page (index.html): the
// web's startup images and the favicons. The page is read by an HTML5
// parser (gumbo), which finds the <head> element and its <link> children
// where a browser would (not inside comments, scripts or attribute values
// that hold "</head>" as text) and reports each tag's place in the source;
// the edit touches only those places, every other byte is kept.
#pragma once

#include <string>
#include <vector>

namespace velmora::projects {

// One group of tags sync owns in a page's <head>: the <link> elements of
// `rel` (any of the element's rel tokens, any case), or only those whose
// href is one of `hrefs` when it is not empty; `tags` are the group's tags
// as they should stand.
struct HeadLinks {
  std::string rel;
  std::vector<std::string> hrefs;
  std::vector<std::string> tags;
};

// The page with each group's tags: the group's tags already in the <head>
// replaced in place, in their order, the ones left over removed with their
// line, and the tags still missing added after the group's last tag, or
// before </head> when the page has none of the group, each on a line of
// its own indented as the head's children (or the head's line and two
// spaces when it has none) and ended as the head's lines are (CRLF or LF).
// A page that needs no change comes back byte for byte.
//
// Throws OwnedFileError "PATH: ..." when the page has no <head> element or
// no </head> end tag of its own in the source (a page that leaves either to
// the parser gives no place in its text for the tags).
std::string WithHeadLinks(const std::string& html, const std::string& path, const std::vector<HeadLinks>& groups);

}  // namespace velmora::projects
