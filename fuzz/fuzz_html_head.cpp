// Fuzz target of the page edit of sync (index.html): any page gets the
// links or is refused with an OwnedFileError, never a crash, a hang or an
// edit outside the page; a page once edited needs no second edit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "projects/html_head.h"
#include "projects/owned_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::projects;
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::vector<HeadLinks> groups = {
      {.rel = "icon", .hrefs = {"favicon.svg"}, .tags = {R"(<link rel="icon" href="favicon.svg">)"}},
      {.rel = "apple-touch-startup-image",
       .hrefs = {},
       .tags = {R"(<link rel="apple-touch-startup-image" href="a.png">)", R"(<link rel="apple-touch-startup-image" href="b.png">)"}},
  };
  try {
    const std::string once = WithHeadLinks(page, "index.html", groups);
    if (WithHeadLinks(once, "index.html", groups) != once) std::abort();
  } catch (const OwnedFileError&) {
  }
  return 0;
}
