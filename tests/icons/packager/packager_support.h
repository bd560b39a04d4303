// Helpers of the packager tests: running velmora-cli and the independent
// readers (Pillow, ImageMagick), and building masters and decoded pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/core/rgba_image.h"
#include "tests/support/test_support.h"

namespace velmora::test {

struct ProcessResult {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line in a folder and captures its output.
ProcessResult RunShell(const std::string& command, const std::string& cwd = ".");

// velmora-cli with the arguments (a shell-quoted string).
ProcessResult RunCli(const std::string& args, const std::string& cwd = ".");

// The argument in single quotes for the shell.
std::string Quote(const std::string& text);

// Runs a Python script with Debian's Pillow (the interpreter found at
// configure time); the arguments are passed as sys.argv[1:].
ProcessResult RunPillow(const std::string& script, const std::vector<std::string>& args);

// Python for the front of a RunPillow script that reads <link> tags: the
// class LinkTags, an HTML parser that takes only <link> tags and keeps each
// one's attributes as a dict in its list `links`.
inline constexpr const char* kPythonLinkTags = R"(from html.parser import HTMLParser
class LinkTags(HTMLParser):
    links = []
    def handle_starttag(self, tag, attrs):
        assert tag == 'link', tag
        self.links.append(dict(attrs))
)";

// A PNG (colour type 6) of the picture.
Bytes RgbaPng(const RgbaImage& image);

// A picture of width x height whose pixels come from a function of (x, y).
RgbaImage MakePicture(int width, int height, const std::function<void(int x, int y, std::uint8_t* rgba)>& pixel);

// A master with transparency and fine detail: transparent background, an
// opaque red disc with a soft (partly transparent) rim, and a 1-pixel blue
// grid inside it.
RgbaImage LogoMaster(int edge);

// A PNG decoded by libpng as RGBA (grey and RGB get alpha 255).
RgbaImage DecodeToRgba(const Bytes& png);

// Hex text of the RGBA bytes, with the colour of fully transparent pixels
// set to 0, the way Pillow's readback is compared.
std::string NormalisedHex(const RgbaImage& image);

}  // namespace velmora::test
