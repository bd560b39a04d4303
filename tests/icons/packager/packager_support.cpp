/*
 * Runs programs through the shell and builds, encodes and decodes the pictures that tests compare.
 * Command lines for velmora-cli and Python end up in RunShell, which returns the exit status with
 * both output streams. Pictures are filled pixel by pixel and written by the packager's own
 * encoder, but read back through libpng. Each run uses temporary folders of its own.
 */
#include "tests/icons/packager/packager_support.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "icons/packager/png_rgba_writer.h"

namespace velmora::test {

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
      // quote added and the text reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

ProcessResult RunShell(const std::string& command, const std::string& cwd) {
  TempDir capture;
  // If the folder cannot be entered, the command does not run. The redirections bind to the last
  // command only, so pass a single one.
  const std::string line = "cd " + Quote(cwd) + " && " + command + " >" + Quote(capture.File("out")) + " 2>" +
                           Quote(capture.File("err"));
  const int raw = std::system(line.c_str());
  const auto text = [](const std::string& path) {
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
  };
  // A shell ended by a signal gives -1, which no exit code equals. The files are read before
  // capture goes out of scope.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(capture.File("out")), text(capture.File("err"))};
}

ProcessResult RunCli(const std::string& args, const std::string& cwd) {
  return RunShell(Quote(VELMORA_BINARY_DIR "/cli/velmora-cli") + " " + args, cwd);
}

ProcessResult RunPillow(const std::string& script, const std::vector<std::string>& args) {
  // Must outlive the run, since the interpreter reads the script from here.
  TempDir dir;
  WriteFile(dir.File("script.py"), Bytes(script.begin(), script.end()));
  std::string command = Quote(VELMORA_PILLOW_PYTHON) + " " + Quote(dir.File("script.py"));
  for (const std::string& a : args) command += " " + Quote(a);
  return RunShell(command);
}

Bytes RgbaPng(const RgbaImage& image) { return EncodePngWithAlpha(image); }

RgbaImage MakePicture(int width, int height, const std::function<void(int x, int y, std::uint8_t* rgba)>& pixel) {
  RgbaImage image = RgbaImage::Allocate(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixel(x, y, image.Pixel(x, y));
  return image;
}

RgbaImage LogoMaster(int edge) {
  return MakePicture(edge, edge, [edge](int x, int y, std::uint8_t* p) {
    const double c = (edge - 1) / 2.0;
    // The distance from the centre as a fraction of half the edge.
    const double r = std::hypot(x - c, y - c) / (edge / 2.0);
    if (r > 0.9) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else if (r > 0.8) {
      // Alpha falls from 255 at 0.8 to 0 at 0.9; at 0.85 it is about 127.
      p[0] = 220, p[1] = 30, p[2] = 30, p[3] = static_cast<std::uint8_t>(255 * (0.9 - r) / 0.1);
    } else if (x % 8 == 0 || y % 8 == 0) {
      p[0] = 20, p[1] = 40, p[2] = 230, p[3] = 255;
    } else {
      p[0] = 220, p[1] = 30, p[2] = 30, p[3] = 255;
    }
  });
}

RgbaImage DecodeToRgba(const Bytes& png) {
  const Decoded d = DecodeWithLibpng(png);
  RgbaImage image = RgbaImage::Allocate(d.width, d.height);
  for (std::size_t i = 0; i < static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height); ++i) {
    const std::uint8_t* in = &d.pixels[i * static_cast<std::size_t>(d.channels)];
    std::uint8_t* out = &image.pixels[i * 4];
    // Grey is copied to all three colours; two channels mean grey with alpha.
    switch (d.channels) {
      case 1: out[0] = out[1] = out[2] = in[0], out[3] = 255; break;
      case 2: out[0] = out[1] = out[2] = in[0], out[3] = in[1]; break;
      case 3: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255; break;
      default: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3]; break;
    }
  }
  return image;
}

std::string NormalisedHex(const RgbaImage& image) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  hex.reserve(image.pixels.size() * 2);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // A pixel with alpha 0 becomes 00000000 whatever its colour.
    const bool clear = image.pixels[i + 3] == 0;
    for (int c = 0; c < 4; ++c) {
      const std::uint8_t v = clear ? 0 : image.pixels[i + static_cast<std::size_t>(c)];
      hex.push_back(digits[v >> 4]);
      hex.push_back(digits[v & 15]);
    }
  }
  return hex;
}

}  // namespace velmora::test
