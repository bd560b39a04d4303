// The <link> tags sync writes into a web app's index.html: the page before
// and after, byte for byte, for the shapes pages come in, and the pages
// that give no place for them.
#include <gtest/gtest.h>

#include <string>

#include "projects/html_head.h"
#include "projects/owned_files.h"

namespace velmora::projects {
namespace {

// The two tags differ in media and href, so a swapped, doubled or dropped link shows up in the
// exact comparisons below.
const std::string kA = R"t(<link rel="apple-touch-startup-image" media="(a)" href="splash/a.png">)t";
const std::string kB = R"t(<link rel="apple-touch-startup-image" media="(b)" href="splash/b.png">)t";
// With no hrefs the group takes in a link of this rel whatever file it points to, which is how
// old1.png and old2.png come to be replaced. The tags are written in the order given here.
const HeadLinks kStartup{.rel = "apple-touch-startup-image", .hrefs = {}, .tags = {kA, kB}};

// Each page is compared whole, so a changed indent, line end or neighbouring tag fails a case just
// as a wrong link does.
TEST(IndexHtml, WritesTheStartupLinksWithTheLeastEdit) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // Old links and new tags are paired in page order. In the case with three old links, old1.png
  // becomes kA, old2.png becomes kB although its rel is in mixed case, and old3.png goes with its
  // whole line. Where links are missing, the indent comes from the group's last link: four spaces
  // after kA, not the two of the title below it. In the empty head there is nothing to copy, so
  // two spaces of <head> become four.
  const Case cases[] = {
      {"none yet: before </head>, indented as the head's children",
       "<!doctype html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>App</title>\n</head>\n<body></body>\n</html>\n",
       "<!doctype html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>App</title>\n  " + kA + "\n  " + kB +
           "\n</head>\n<body></body>\n</html>\n"},
      {"CRLF lines and tabs kept",
       "<html>\r\n<head>\r\n\t<title>App</title>\r\n</head>\r\n<body></body>\r\n</html>\r\n",
       "<html>\r\n<head>\r\n\t<title>App</title>\r\n\t" + kA + "\r\n\t" + kB + "\r\n</head>\r\n<body></body>\r\n</html>\r\n"},
      {"a head with attributes, in capitals",
       "<HTML>\n  <HEAD profile=\"x\" data-note='a > b'>\n    <TITLE>App</TITLE>\n  </HEAD>\n</HTML>\n",
       "<HTML>\n  <HEAD profile=\"x\" data-note='a > b'>\n    <TITLE>App</TITLE>\n    " + kA + "\n    " + kB +
           "\n  </HEAD>\n</HTML>\n"},
      {"</head> in a comment, a script and an attribute is text, not the head's end",
       "<head>\n  <!-- </head> -->\n  <script>document.write(\"</head>\");</script>\n"
       "  <meta name=\"x\" content=\"</head>\">\n</head>\n<body></body>\n",
       "<head>\n  <!-- </head> -->\n  <script>document.write(\"</head>\");</script>\n"
       "  <meta name=\"x\" content=\"</head>\">\n  " + kA + "\n  " + kB + "\n</head>\n<body></body>\n"},
      {"links written before: replaced in place, the one left over removed with its line",
       "<head>\n  <title>App</title>\n  <link rel=\"apple-touch-startup-image\" href=\"old1.png\">\n  <meta name=\"x\">\n"
       "  <link rel=\"Apple-Touch-Startup-Image\" href=\"old2.png\"/>\n  <link rel=\"apple-touch-startup-image\" href=\"old3.png\">\n"
       "</head>\n",
       "<head>\n  <title>App</title>\n  " + kA + "\n  <meta name=\"x\">\n  " + kB + "\n</head>\n"},
      {"fewer links before: the missing ones after the group's last",
       "<head>\n    " + kA + "\n  <title>App</title>\n</head>\n",
       "<head>\n    " + kA + "\n    " + kB + "\n  <title>App</title>\n</head>\n"},
      {"written already: the bytes kept",
       "<head>\r\n  " + kA + "\r\n  " + kB + "\r\n</head>\r\n", "<head>\r\n  " + kA + "\r\n  " + kB + "\r\n</head>\r\n"},
      {"a head on one line keeps to it", "<html><head><title>App</title></head><body></body></html>",
       "<html><head><title>App</title>" + kA + kB + "</head><body></body></html>"},
      {"an empty head: indented one step past it", "<html>\n  <head>\n  </head>\n</html>\n",
       "<html>\n  <head>\n    " + kA + "\n    " + kB + "\n  </head>\n</html>\n"},
      {"other links and a startup link in the body are not the head's",
       "<head>\n  <link rel=\"icon\" href=\"favicon.png\">\n</head>\n<body>\n<p>x</p>\n"
       "<link rel=\"apple-touch-startup-image\" href=\"body.png\">\n</body>\n",
       "<head>\n  <link rel=\"icon\" href=\"favicon.png\">\n  " + kA + "\n  " + kB + "\n</head>\n<body>\n<p>x</p>\n"
       "<link rel=\"apple-touch-startup-image\" href=\"body.png\">\n</body>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string after = WithHeadLinks(c.before, "index.html", {kStartup});
    EXPECT_EQ(after, c.after);
    // The second pass starts from the actual result, not from c.after, so it tests stability even
    // where the first comparison fails.
    EXPECT_EQ(WithHeadLinks(after, "index.html", {kStartup}), after);  // a second sync changes nothing
  }
}

// A group by its hrefs: the favicons of ours among the page's own icons.
TEST(IndexHtml, AGroupByHrefLeavesThePagesOtherLinksOfThatRel) {
  const std::string svg = R"(<link rel="icon" type="image/svg+xml" href="favicon.svg">)";
  const std::string png = R"(<link rel="icon" type="image/png" sizes="96x96" href="favicon-96x96.png">)";
  // The tags' order decides the order on the page: the PNG comes first.
  const HeadLinks favicons{.rel = "icon", .hrefs = {"favicon-96x96.png", "favicon.svg"}, .tags = {png, svg}};
  // The first link has the right rel but an href outside the group, so it stays. The second
  // belongs to the group: its href is listed, and "icon" is one of the words in its rel.
  const std::string before =
      "<head>\n  <link rel=\"icon\" type=\"image/png\" href=\"favicon.png\"/>\n"
      "  <link rel=\"shortcut icon\" href=\"favicon-96x96.png\">\n</head>\n";
  // One link was there for two tags: the PNG takes its place, and the SVG follows on a new line
  // with the same indent.
  EXPECT_EQ(WithHeadLinks(before, "web/index.html", {favicons}),
            "<head>\n  <link rel=\"icon\" type=\"image/png\" href=\"favicon.png\"/>\n  " + png + "\n  " + svg + "\n</head>\n");
  // Without the drawing: its link goes.
  const HeadLinks pngOnly{.rel = "icon", .hrefs = favicons.hrefs, .tags = {png}};
  // The hrefs still list favicon.svg although no tag is given for it. That is what lets the old
  // SVG link be recognized as the group's and removed with its line; with the href left out as
  // well, it would count as one of the page's own.
  EXPECT_EQ(WithHeadLinks("<head>\n  " + png + "\n  " + svg + "\n</head>\n", "web/index.html", {pngOnly}),
            "<head>\n  " + png + "\n</head>\n");
}

// A refusal is an OwnedFileError whose text names the file, the group's rel and the ways out. An
// exception of another type is not caught here and fails the test.
TEST(IndexHtml, APageWithoutAHeadOfItsOwnStopsTheSync) {
  struct Case {
    std::string text, message;
  };
  // The first two pages have no head start tag, the empty page being one of them. The last two
  // open a head that no </head> closes; neither </body> nor <body> is taken as its end, although
  // HTML lets the end tag be omitted.
  const Case cases[] = {
      {"<!doctype html>\n<title>App</title>\n<p>hello</p>\n",
       "web/index.html: has no <head> element for the apple-touch-startup-image links (add <head>...</head> to the "
       "page, or set edit = false)"},
      {"", "web/index.html: has no <head> element for the apple-touch-startup-image links (add <head>...</head> to the "
           "page, or set edit = false)"},
      {"<html><head><title>App</title></body></html>",
       "web/index.html: its <head> has no </head> end tag to add the apple-touch-startup-image links before (add it, or "
       "set edit = false)"},
      {"<html><head><title>App</title><body></body></html>",
       "web/index.html: its <head> has no </head> end tag to add the apple-touch-startup-image links before (add it, or "
       "set edit = false)"},
  };
  for (const Case& c : cases) {
    try {
      WithHeadLinks(c.text, "web/index.html", {kStartup});
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining pages are
      // still tried.
      ADD_FAILURE() << "read: " << c.text;
    } catch (const OwnedFileError& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message) << c.text;
    }
  }
}

}  // namespace
}  // namespace velmora::projects
