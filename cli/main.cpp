// velmora-cli: the window's icon set generation from a shell.
//
//   velmora-cli [--preset windows|osx|android|iphone|ipad] [--out DIR] PICTURE...
//
// Exit status: 0 when every picture's set was written, 1 on the first
// failure (its text on stderr, as the error box shows it), 2 on a usage error.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/errors.h"
#include "graphics/picture.h"
#include "icons/generate.h"
#include "icons/presets.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli [--preset windows|osx|android|iphone|ipad] [--out DIR] PICTURE...";

constexpr const char* kHelp =
    "Writes the icon set of a size preset for each PICTURE: one NxN.png per edge length,\n"
    "the picture drawn over white, exactly as the Velmora window writes them.\n"
    "\n"
    "  --preset NAME  windows (16 32 48 256, the default), osx (16 32 128 256 512 1024),\n"
    "                 android (36 48 72 96 144), iphone (29 40 57 58 60 80 87 114 120 180),\n"
    "                 ipad (29 40 50 58 72 76 80 100 144 152)\n"
    "  --out DIR      write into DIR instead of the picture's folder\n"
    "  --help         show this text\n"
    "\n"
    "Pictures: png, bmp, ico, emf, wmf, tif, tiff (chosen by the extension).\n"
    "Prints one line per file written; stops at the first failure with exit status 1.\n";

struct Options {
  velmora::Preset preset = velmora::Preset::Windows;
  std::string outDir;
  bool haveOutDir = false;
  std::vector<std::string> pictures;
};

int UsageError(const std::string& message) {
  std::cerr << "velmora-cli: " << message << "\n" << kUsage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!endOfOptions && arg == "--") {
      endOfOptions = true;
    } else if (!endOfOptions && arg == "--help") {
      std::cout << kUsage << "\n\n" << kHelp;
      return 0;
    } else if (!endOfOptions && (arg == "--preset" || arg == "--out")) {
      if (i + 1 >= argc) return UsageError(std::string(arg) + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--preset") {
        const auto preset = velmora::PresetByName(value);
        if (!preset) return UsageError("unknown preset '" + value + "'");
        options.preset = *preset;
      } else {
        if (value.empty()) return UsageError("--out needs a folder");
        options.outDir = value;
        options.haveOutDir = true;
      }
    } else if (!endOfOptions && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      options.pictures.emplace_back(arg);
    }
  }
  if (options.pictures.empty()) return UsageError("no picture given");

  velmora::GenerationSink sink;
  sink.written = [](const std::string& fileName) { std::cout << fileName << "\n"; };
  velmora::TSurface work;
  for (const std::string& picture : options.pictures) {
    try {
      std::string folder = velmora::FolderOf(picture);
      if (options.haveOutDir) {
        folder = options.outDir;
        if (folder.back() != '/') folder.push_back('/');
      }
      const auto graphic = velmora::LoadPicture(picture);
      velmora::GenerateIconSet(*graphic, folder, velmora::PresetSizes(options.preset), work, sink);
    } catch (const std::exception& failure) {
      std::cout.flush();
      std::cerr << velmora::ErrorText(failure) << "\n";
      return 1;
    }
  }
  return 0;
}
