#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "graphics/core/ascii.h"
#include "graphics/kinds.h"
#include "icons/packager/ico_writer.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/linux_theme.h"
#include "velmora/version.h"

namespace velmora::cli {

const char* const kUsage =
    "usage: velmora-cli [--preset NAME | --sizes N,N,...] [--out DIR] [--ico FILE] [--icns FILE]\n"
    "                   [--android DIR] [--web DIR] [--msix DIR] [--filter nearest|box|lanczos]\n"
    "                   [--ios DIR [--ios-legacy] [--ios-dark FILE] [--ios-tinted FILE]]\n"
    "                   [--padding PERCENT] [--background COLOR|none] [--check | --dry-run] [--quiet]\n"
    "                   [--master SIZE=FILE]... [--linux DIR --name NAME]\n"
    "                   [--lint [--strict]] [--preview FILE.png]\n"
    "                   PICTURE...";

namespace {

// The help text keeps to this many columns where it wraps a list.
constexpr std::size_t kHelpWidth = 90;
constexpr std::string_view kHelpIndent = "                    ";

// The extensions of every picture kind, in the registry's order.
std::string PictureExtensions() {
  std::string text;
  for (const PictureKindInfo& kind : PictureKinds())
    for (const std::string_view extension : kind.extensions) {
      if (!text.empty()) text += ", ";
      text += extension;
    }
  return text;
}

// "--preset NAME" and its presets, each with its sizes, the default marked,
// wrapped at kHelpWidth below the option.
std::string PresetHelp() {
  std::string text = "  --preset NAME     ";
  std::size_t lineStart = 0;
  for (const Preset preset : kAllPresets) {
    std::string item = std::string(PresetName(preset)) + " (" + JoinedSizes(preset, " ");
    if (preset == Options{}.preset) item += ", the default";
    item += ")";
    if (preset != kAllPresets.back()) item += ",";
    const bool lineHasItems = text.size() > lineStart + kHelpIndent.size();
    if (lineHasItems && text.size() - lineStart + 1 + item.size() > kHelpWidth) {
      text += "\n";
      lineStart = text.size();
      text += kHelpIndent;
    } else if (lineHasItems) {
      text += " ";
    }
    text += item;
  }
  return text + "\n";
}

}  // namespace

std::string HelpText() {
  return std::string(
             "Writes the icon set of a size preset for each PICTURE: one NxN.png per edge length,\n"
             "the picture drawn over white, exactly as the ") +
         kProductName +
         " window writes them. It can also\n"
         "package one picture as a Windows .ico, a macOS .icns, and Android and iOS icon sets.\n"
         "\n"
         "The NxN.png set\n" +
         PresetHelp() +
         "  --sizes N,N,...   any edge lengths instead of a preset (1 to 4096, each once);\n"
         "                    with --ico, the sizes of the icon instead\n"
         "  --out DIR         write the set into DIR instead of the picture's folder\n"
         "  The set is written when no package is asked for, or beside them when --preset is given.\n"
         "\n"
         "Packages (one PICTURE only)\n"
         "  --ico FILE        Windows icon: 16 20 24 32 40 48 64 256 (or --sizes up to 256);\n"
         "                    256 stored as PNG, the others as 32-bit images with alpha and AND mask\n"
         "  --icns FILE       macOS icon family: every PNG type from 16 to 1024, @2x types included\n"
         "  --android DIR     DIR/res/mipmap-*/ic_launcher.png (48 to 192), adaptive icon layers\n"
         "                    (foreground in the 66 dp safe zone, monochrome), mipmap-anydpi-v26/\n"
         "                    ic_launcher.xml and values/ic_launcher_background.xml; round icons\n"
         "                    ic_launcher_round.png and ic_launcher_round.xml (android:roundIcon)\n"
         "  --ios DIR         DIR/AppIcon.appiconset: Contents.json and the 1024 universal icon,\n"
         "                    opaque (the App Store refuses icons with alpha), and its iOS 18 dark\n"
         "                    and tinted icons AppIcon-1024-dark.png (the picture on a transparent\n"
         "                    ground) and AppIcon-1024-tinted.png (grey by luma, transparent ground)\n"
         "  --ios-legacy      with --ios: every iPhone and iPad size and scale, and the 1024 icon,\n"
         "                    each in the three appearances\n"
         "  --ios-dark FILE   with --ios: the dark icons from this picture instead\n"
         "  --ios-tinted FILE with --ios: the tinted icons from this picture (used as it is)\n"
         "  --web DIR         favicon.ico (16 32 48), favicon-16x16.png, favicon-32x32.png,\n"
         "                    apple-touch-icon.png (180, opaque), icon-192.png, icon-512.png,\n"
         "                    icon-maskable-512.png (opaque, the picture inside the 80 % safe\n"
         "                    circle), icon-monochrome-512.png, manifest.webmanifest (their\n"
         "                    purposes: any, maskable, monochrome) and head.html (link tags for\n"
         "                    a site served from its root)\n"
         "  --msix DIR        Windows app package logos: Square44x44Logo, Square150x150Logo,\n"
         "                    Wide310x150Logo, LargeTile, StoreLogo at .scale-100/125/150/200/400,\n"
         "                    and Square44x44Logo.targetsize-16/24/32/48/256, also as\n"
         "                    _altform-unplated (transparent, for the taskbar)\n"
         "\n"
         "Masters and the Linux icon theme\n"
         "  --master N=FILE   a picture made for N x N (1 to 4096), e.g. a hand-hinted 16 px\n"
         "                    drawing; repeatable. Each size is drawn from the master of the\n"
         "                    nearest size at or above it (one made for that very size pixel for\n"
         "                    pixel), sizes above every master from PICTURE; every output honours it\n"
         "  --linux DIR       DIR/hicolor/NxN/apps/NAME.png for 16 22 24 32 48 64 128 256 512, and\n"
         "                    DIR/hicolor/scalable/apps/NAME.svg when PICTURE is an SVG drawing\n"
         "  --name NAME       with --linux: the icon name (letters, digits, . - _ +)\n"
         "  Besides the kinds below, masters may be JPEG, GIF, WebP or SVG, recognised by their\n"
         "  content whatever the name; SVG drawings are rendered at each size, not shrunk.\n"
         "\n"
         "Look\n"
         "  --filter NAME     nearest (default: one source pixel per icon pixel, as the window),\n"
         "                    box (area average) or lanczos (sharper); both average in linear\n"
         "                    light with premultiplied alpha; applies to the NxN.png set too\n"
         "  --padding PCT     room on each side of the packages' icons, in percent of the edge\n"
         "                    (0 to under 50; default 0)\n"
         "  --background C    the packages' background: #RRGGBB, #RGB, white (default), black, or\n"
         "                    none to keep the picture's transparency (iOS icons stay opaque: white)\n"
         "\n"
         "Run\n"
         "  --check           write nothing; exit 0 when every file exists with exactly the bytes\n"
         "                    it would get, else list the stale ones on stdout and exit 1\n"
         "  --dry-run         write nothing; list the files that would be written\n"
         "  --quiet           print nothing but failures\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "Icon doctor\n"
         "  --lint            write nothing; check the picture and the icons the other options ask\n"
         "                    for, one finding a line on stdout, \"warning: ...\" or \"error: ...\":\n"
         "                    a picture smaller than the largest icon or not square, content the\n"
         "                    platforms cut off (Android adaptive and round icons, maskable web\n"
         "                    icons, macOS, iOS), transparency where a store wants opaque icons,\n"
         "                    detail lost at the smallest size with the chosen filter, icons too\n"
         "                    dark or too light for dark or light grounds; exit 1 on an error\n"
         "  --strict          with --lint: warnings fail too (exit 1), for builds\n"
         "  --preview FILE    also draw every icon the run writes on one PNG sheet: real size and\n"
         "                    enlarged, on light and dark grounds, under circle, rounded square and\n"
         "                    squircle masks, labelled with size and file (with --dry-run or --lint,\n"
         "                    the sheet is the only file written)\n"
         "On a terminal, a run that takes more than a second shows its progress on stderr.\n"
         "\n"
         "Pictures: " +
         PictureExtensions() +
         " (chosen by the extension).\n"
         "Prints one line per file written; with any option beyond --preset and --out, also a\n"
         "summary line (files, bytes, time) on stderr.\n"
         "Exit status: 0 done, 1 a failure (its text on stderr) or stale files (--check), 2 usage.\n"
         "\n"
         "Examples\n"
         "  velmora-cli --preset osx art/app.png\n"
         "  velmora-cli --ico app.ico --icns app.icns --filter lanczos --background none art/app.png\n"
         "  velmora-cli --android app/src/main --ios ios/App/Assets.xcassets --padding 8 art/app.png\n"
         "  velmora-cli --check --ico app.ico --filter lanczos art/app.png   # in a build: exit 1 if stale\n"
         "  velmora-cli --web public --msix Package/Assets --background '#1e88e5' art/app.png\n"
         "  velmora-cli --ios ios/App/Assets.xcassets --ios-dark art/app-dark.png art/app.png\n"
         "  velmora-cli --ico app.ico --master 16=art/16.png --master 32=art/32.png art/app.svg\n"
         "  velmora-cli --linux share/icons --name org.example.App --background none art/app.svg\n"
         "  velmora-cli --lint --strict --icns app.icns --android app/src/main --ios ios art/app.png\n"
         "  velmora-cli --dry-run --preview sheet.png --ico app.ico --web public art/app.png\n";
         }

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::vector<int>> ParseSizes(std::string_view text, std::string& error) {
  std::vector<int> sizes;
  std::set<int> seen;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || item.front() == '-' || ec != std::errc() || end != item.data() + item.size() || value < 1 ||
        value > kMaxEdge) {
      error = "--sizes: '" + std::string(item) + "' is not an edge length from 1 to " + std::to_string(kMaxEdge);
      return std::nullopt;
    }
    if (!seen.insert(value).second) {
      error = "--sizes: " + std::to_string(value) + " is listed twice";
      return std::nullopt;
    }
    sizes.push_back(value);
    if (sizes.size() > kMaxSizeCount) {
      error = "--sizes: more than " + std::to_string(kMaxSizeCount) + " sizes";
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return sizes;
}

std::optional<double> ParsePadding(std::string_view text, std::string& error) {
  std::string_view number = Trim(text);
  if (!number.empty() && number.back() == '%') number.remove_suffix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
      value < 0 || value >= kMaxPaddingPercent) {
    error = "--padding: '" + std::string(text) + "' is not a percentage from 0 to under 50";
    return std::nullopt;
  }
  return value;
}

bool ParseBackground(std::string_view text, std::optional<Rgb>& colour, std::string& error) {
  const std::string name = AsciiLower(Trim(text));
  std::string_view hex = name;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  const bool allHex = std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigit(c) >= 0; });
  if (name == "none") {
    colour.reset();
  } else if (name == "white") {
    colour = kWhite;
  } else if (name == "black") {
    colour = Rgb{0, 0, 0};
  } else if (allHex && hex.size() == 6) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])); };
    colour = Rgb{byte(0), byte(2), byte(4)};
  } else if (allHex && hex.size() == 3 && name.front() == '#') {
    const auto nibble = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(hex[i]) * 17); };
    colour = Rgb{nibble(0), nibble(1), nibble(2)};
  } else {
    error = "--background: '" + std::string(text) + "' is not a colour (#RRGGBB, #RGB, white, black) or none";
    return false;
  }
  return true;
}

std::optional<Options::SizedMaster> ParseMaster(std::string_view text, std::string& error) {
  const std::size_t eq = text.find('=');
  const std::string_view edge = Trim(text.substr(0, eq == std::string_view::npos ? 0 : eq));
  int size = 0;
  const auto [end, ec] = std::from_chars(edge.data(), edge.data() + edge.size(), size);
  if (eq == std::string_view::npos || edge.empty() || ec != std::errc() || end != edge.data() + edge.size() ||
      size < 1 || size > kMaxEdge) {
    error = "--master: '" + std::string(text) + "' is not SIZE=FILE with a size from 1 to " + std::to_string(kMaxEdge);
    return std::nullopt;
  }
  if (eq + 1 == text.size()) {
    error = "--master: " + std::to_string(size) + "= needs a file";
    return std::nullopt;
  }
  return Options::SizedMaster{size, std::string(text.substr(eq + 1))};
}

bool Options::WantsIconSet() const { return havePreset || !WantsPackages(); }

std::span<const int> Options::SetSizes() const {
  if (!sizes.empty()) return sizes;
  return PresetSizes(preset);
}

ParseResult ParseArguments(std::span<const char* const> arguments) {
  ParseResult result;
  Options& o = result.options;
  const auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };
  static const std::set<std::string_view> kWithValue = {"--preset", "--sizes",   "--out",     "--ico",
                                                        "--icns",   "--android", "--ios",     "--filter",
                                                        "--padding", "--background",
                                                        "--web",    "--msix",    "--ios-dark", "--ios-tinted",
                                                        "--master", "--linux",   "--name",
                                                        "--preview"};
  bool endOfOptions = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view arg = arguments[i];
    if (endOfOptions || arg.size() < 2 || arg[0] != '-') {
      o.pictures.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string> value;
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = std::string(arg.substr(eq + 1));
    }
    if (kWithValue.count(name) != 0) {
      if (!value) {
        if (i + 1 >= arguments.size()) return fail(std::string(name) + " needs a value");
        value = arguments[++i];
      }
    } else if (value) {
      return fail(std::string(name) + " takes no value");
    }

    std::string error;
    if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--preset") {
      const auto preset = PresetByName(*value);
      if (!preset) return fail("unknown preset '" + *value + "'");
      o.preset = *preset;
      o.havePreset = true;
    } else if (name == "--sizes") {
      const auto sizes = ParseSizes(*value, error);
      if (!sizes) return fail(error);
      o.sizes = *sizes;
    } else if (name == "--out") {
      if (value->empty()) return fail("--out needs a folder");
      o.outDir = *value;
      o.haveOutDir = true;
    } else if (name == "--ico" || name == "--icns" || name == "--android" || name == "--ios") {
      if (value->empty()) return fail(std::string(name) + " needs a file or folder name");
      (name == "--ico" ? o.ico : name == "--icns" ? o.icns : name == "--android" ? o.android : o.ios) = *value;
    } else if (name == "--ios-legacy") {
      o.iosLegacy = true;
    } else if (name == "--web" || name == "--msix" || name == "--ios-dark" || name == "--ios-tinted") {
      if (value->empty()) return fail(std::string(name) + " needs a file or folder name");
      (name == "--web" ? o.web : name == "--msix" ? o.msix : name == "--ios-dark" ? o.iosDark : o.iosTinted) = *value;
    } else if (name == "--filter") {
      const auto filter = FilterByName(*value);
      if (!filter) return fail("unknown filter '" + *value + "' (nearest, box or lanczos)");
      o.filter = *filter;
      o.haveFilter = true;
    } else if (name == "--padding") {
      const auto padding = ParsePadding(*value, error);
      if (!padding) return fail(error);
      o.paddingPercent = *padding;
      o.havePadding = true;
    } else if (name == "--background") {
      if (!ParseBackground(*value, o.background, error)) return fail(error);
      o.haveBackground = true;
    } else if (name == "--master") {
      const auto master = ParseMaster(*value, error);
      if (!master) return fail(error);
      for (const Options::SizedMaster& given : o.masters)
        if (given.size == master->size) return fail("--master: " + std::to_string(master->size) + " is given twice");
      o.masters.push_back(*master);
    } else if (name == "--linux" || name == "--name") {
      if (value->empty()) return fail(std::string(name) + (name == "--linux" ? " needs a folder" : " needs a name"));
      (name == "--linux" ? o.linuxTheme : o.iconName) = *value;
    } else if (name == "--check" || name == "--dry-run" || name == "--lint") {
      const Mode mode = name == "--check" ? Mode::Check : name == "--dry-run" ? Mode::DryRun : Mode::Lint;
      if (o.mode != Mode::Write && o.mode != mode) {
        const char* const given = o.mode == Mode::Check ? "--check" : o.mode == Mode::DryRun ? "--dry-run" : "--lint";
        return fail(std::string(given) + " and " + std::string(name) + " exclude each other");
      }
      o.mode = mode;
    } else if (name == "--strict") {
      o.strict = true;
    } else if (name == "--preview") {
      if (value->empty()) return fail("--preview needs a file name");
      o.preview = *value;
    } else if (name == "--quiet") {
      o.quiet = true;
    } else {
      return fail("unknown option '" + std::string(name) + "'");
    }
  }
  if (o.help || o.version) return result;

  if (o.havePreset && !o.sizes.empty()) return fail("--preset and --sizes exclude each other");
  if (o.iosLegacy && !o.ios) return fail("--ios-legacy needs --ios");
  if ((o.iosDark || o.iosTinted) && !o.ios) return fail(std::string(o.iosDark ? "--ios-dark" : "--ios-tinted") + " needs --ios");
  if (o.strict && o.mode != Mode::Lint) return fail("--strict needs --lint");
  if ((o.havePadding || o.haveBackground) && !o.WantsPackages())
    return fail(std::string(o.havePadding ? "--padding" : "--background") +
                " applies to --ico, --icns, --android, --ios, --web, --msix and --linux only; the NxN.png files stay as the window "
                "writes them");
  if (!o.sizes.empty() && o.WantsPackages() && !o.ico)
    return fail("--sizes with packages sets the sizes of --ico; the other packages have fixed sizes");
  if (o.ico && !o.sizes.empty()) {
    for (const int n : o.sizes)
      if (n > kMaxIcoEdge)
        return fail("--ico holds edge lengths up to " + std::to_string(kMaxIcoEdge) + "; --sizes lists " +
                    std::to_string(n));
  }
  if (o.linuxTheme && !o.iconName) return fail("--linux needs --name NAME");
  if (o.iconName && !o.linuxTheme) return fail("--name needs --linux");
  if (o.iconName) {
    if (const std::string problem = IconNameProblem(*o.iconName); !problem.empty())
      return fail("--name: '" + *o.iconName + "' " + problem);
  }
  if (o.pictures.empty()) return fail("no picture given");
  if (!o.masters.empty() && o.pictures.size() > 1) return fail("--master takes one picture");
  if (o.WantsPackages() && o.pictures.size() > 1) return fail("--ico, --icns, --android, --ios, --web, --msix and --linux take one picture");
  return result;
}

}  // namespace velmora::cli
