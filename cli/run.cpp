#include "cli/run.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "icons/packager/style_values.h"
#include "icons/packager/png_rgba_writer.h"
#include "graphics/png/writer.h"
#include "icons/packager/android_set.h"
#include "icons/packager/apple_icon.h"
#include "icons/packager/android_notification.h"
#include "icons/packager/desktop_icons.h"
#include "icons/packager/file_pipeline.h"
#include "icons/generate.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/ios_set.h"
#include "icons/packager/macos_set.h"
#include "icons/packager/msix_set.h"
#include "icons/packager/linux_theme.h"
#include "icons/packager/master_file.h"
#include "icons/packager/master_set.h"
#include "icons/packager/output_files.h"
#include "icons/packager/svg_favicon.h"
#include "icons/packager/web_set.h"
#include "cli/progress.h"
#include "icons/doctor/icon_checks.h"
#include "icons/doctor/preview_sheet.h"
#include "icons/doctor/shown_icons.h"
#include "platform/file_io.h"

namespace velmora::cli {

namespace {

struct Totals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t stale = 0;
  std::uint64_t warnings = 0, errors = 0;  // --lint's findings
};

class Runner {
 public:
  Runner(const Options& options, std::ostream& out, ProgressLine* progress, PreviewSheet* sheet)
      : options_(options), out_(out), progress_(progress), sheet_(sheet) {}

  // The planned files in order: their contents made side by side on the
  // helper threads, each then written, compared or counted (Use).
  void Process(std::span<const PlannedFile> files) {
    MakeInOrder(files, FileHelpers(options_.optimize), [this](const PlannedFile& file, Bytes bytes) { Use(file, bytes); });
  }

  // One file with its content. The icons in it go to the preview sheet and,
  // under --lint, to the checks.
  void Use(const PlannedFile& file, const Bytes& bytes) {
    if (progress_ != nullptr) progress_->Begin(file.path);
    ++totals_.files;
    totals_.bytes += bytes.size();
    if (sheet_ != nullptr || options_.mode == Mode::Lint)
      for (RgbaImage& icon : IconsInFile(bytes)) {
        // A layered Apple icon's layer is seen over the document's fill, the
        // background colour, as the system draws it.
        if (options_.background && IsAppleIconLayer(file.path))
          icon = CentreOn(icon, icon.width, icon.height, options_.background);
        if (sheet_ != nullptr) sheet_->Add(file.path, icon);
        if (options_.mode == Mode::Lint) shown_.push_back({file.path, std::move(icon)});
      }
    if (progress_ != nullptr) progress_->FileDone(bytes.size());
    switch (options_.mode) {
      case Mode::Lint: break;
      case Mode::Write:
        ReplaceFile(file.path, bytes);
        Say(file.path);
        break;
      case Mode::DryRun: Say(file.path); break;
      case Mode::Check: {
        const FileState state = CompareFile(file.path, bytes);
        if (state != FileState::Current) {
          ++totals_.stale;
          Say(file.path + (state == FileState::Missing ? ": missing" : ": differs"));
        }
        break;
      }
    }
  }

  // The NxN.png set from hand-made masters or a drawing: each icon drawn
  // by the renderer.
  void IconSet(PictureSource& source, const std::string& folder) {
    IconRenderer renderer(source);
    IconSetFiles(folder, [&renderer](int n) { return RenderedIcon(renderer, n); });
  }

  // The NxN.png set of one picture. Written by the window's generation
  // itself when the filter is the window's; otherwise made the same way
  // (the picture stretched over white) or drawn by the filter.
  void IconSet(const TGraphic& picture, const std::string& folder) {
    if (options_.mode == Mode::Write && options_.filter == ResampleFilter::Nearest && sheet_ == nullptr) {
      GenerationSink sink;
      sink.written = [this](const std::string& fileName) {
        ++totals_.files;
        platform::InputFile file;
        const std::uint64_t size = file.Open(fileName, UINT64_MAX) == 0 ? file.Size() : 0;
        totals_.bytes += size;
        if (progress_ != nullptr) progress_->FileDone(size);
        Say(fileName);
      };
      TSurface work;
      GenerateIconSet(picture, folder, options_.SetSizes(), work, sink);
      return;
    }
    if (options_.filter != ResampleFilter::Nearest) {
      IconRenderer renderer(picture, options_.filter);
      IconSetFiles(folder, [&renderer](int n) { return RenderedIcon(renderer, n); });
      return;
    }
    // The picture draws itself one size at a time, as the window draws it;
    // the encoding goes on side by side.
    std::mutex drawing;
    IconSetFiles(folder, [&picture, &drawing](int n) {
      TSurface surface(n, n, kWhite);
      const std::lock_guard<std::mutex> lock(drawing);
      picture.StretchDraw(surface);
      return surface;
    });
  }

  // The packages from the source; `svgContent` is the master's drawing when
  // it is one (the Linux theme's scalable icon), else empty.
  void Packages(PictureSource& source, const std::string& pictureName, std::span<const std::uint8_t> svgContent) {
    const PngWriting png{options_.optimize ? PngEffort::Smallest : PngEffort::Fast, &savings_};
    IconRenderer renderer(source, png);
    // favicon.svg, made before anything is written: a dark drawing that
    // fails to load or to combine leaves every package as it was.
    std::string faviconSvg;
    if (options_.web) faviconSvg = WebFaviconSvg(pictureName, svgContent);
    // The pictures of one's own (the iOS dark and tinted ones, the
    // monochrome shape), loaded like the main one before anything is
    // written, so a picture that fails to load leaves every package as it
    // was; null when not given.
    std::optional<MasterFile> darkPicture, tintedPicture, monochromePicture;
    std::optional<IconRenderer> dark, tinted, monochrome;
    const auto loadOwn = [&](const std::optional<std::string>& file, std::optional<MasterFile>& picture,
                             std::optional<IconRenderer>& drawn) -> IconRenderer* {
      if (!file) return nullptr;
      picture.emplace(LoadMaster(*file, options_.filter));
      return &drawn.emplace(picture->Source(), png);
    };
    IosAppearancePictures own;
    own.dark = loadOwn(options_.iosDark, darkPicture, dark);
    own.tinted = loadOwn(options_.iosTinted, tintedPicture, tinted);
    AndroidLayerPictures androidLayers;
    androidLayers.monochrome = loadOwn(options_.monochrome, monochromePicture, monochrome);
    IconRenderer& shape = monochrome ? *monochrome : renderer;
    IconStyle style;
    style.filter = options_.filter;
    style.paddingPercent = options_.paddingPercent;
    style.background = options_.background;
    // Every folder first, so that a folder that cannot be made stops the
    // run before anything is written; then the files of every package, in
    // the order of the options' table.
    if (options_.mode == Mode::Write) {
      std::vector<std::string> folders;
      if (options_.android) folders = AndroidFolders(*options_.android);
      if (options_.androidNotification)
        for (std::string& folder : AndroidNotificationFolders(JoinPath(*options_.android, "res")))
          folders.push_back(std::move(folder));
      if (options_.ios) folders.push_back(IosSetFolder(*options_.ios));
      if (options_.appleIcon) folders.push_back(AppleIconAssetsFolder(*options_.appleIcon));
      if (options_.macos) folders.push_back(MacosSetFolder(*options_.macos));
      if (options_.web) folders.push_back(*options_.web);
      if (options_.msix) folders.push_back(*options_.msix);
      if (options_.linuxTheme)
        for (std::string& folder : LinuxThemeFolders(*options_.linuxTheme, !svgContent.empty()))
          folders.push_back(std::move(folder));
      for (const std::string& folder : folders) MakeFolders(folder);
    }
    std::vector<PlannedFile> files;
    const auto add = [&files](std::vector<PlannedFile> more) {
      for (PlannedFile& file : more) files.push_back(std::move(file));
    };
    if (options_.ico) {
      const std::span<const int> sizes = options_.sizes.empty() ? std::span<const int>(kIcoSizes) : options_.sizes;
      files.push_back(PlanIco(renderer, *options_.ico, sizes, style));
    }
    // The icons on the macOS grid, shared by the .icns and the app icon set.
    std::optional<MacGridIcons> grid;
    if (options_.macos || options_.icnsOnGrid) grid.emplace(renderer, style, options_.macosShadow);
    if (options_.icns)
      files.push_back(options_.icnsOnGrid ? PlanIcns(*grid, *options_.icns) : PlanIcns(renderer, *options_.icns, style));
    if (options_.android) add(PlanAndroidSet(renderer, *options_.android, style, androidLayers));
    if (options_.androidNotification)
      add(PlanAndroidNotification(shape, JoinPath(*options_.android, "res"), *options_.androidNotification, style));
    if (options_.ios) add(PlanIosSet(renderer, *options_.ios, options_.iosLegacy, style, own));
    if (options_.macos) add(PlanMacosSet(*grid, *options_.macos));
    if (options_.appleIcon) add(PlanAppleIcon(renderer, *options_.appleIcon, style, own));
    if (options_.web)
      add(PlanWebSet(renderer, *options_.web, style,
                     std::span(reinterpret_cast<const std::uint8_t*>(faviconSvg.data()), faviconSvg.size()),
                     androidLayers.monochrome));
    if (options_.msix) add(PlanMsixSet(renderer, *options_.msix, style));
    if (options_.linuxTheme)
      add(PlanLinuxTheme(renderer, *options_.linuxTheme, *options_.iconName, style, svgContent));
    Process(files);
  }

  // --lint: the findings for the picture and the icons planned from it,
  // printed one a line (under --quiet only those that fail the run).
  void Lint(const TGraphic* picture, PictureSource& source, const std::string& name) {
    IconRenderer renderer(source);
    for (const Finding& finding : CheckIcons(picture, name, renderer, FilterName(options_.filter), shown_)) {
      const bool fails = finding.severity == Severity::Error || options_.strict;
      ++(finding.severity == Severity::Error ? totals_.errors : totals_.warnings);
      if (fails || !options_.quiet) Print(std::string(SeverityName(finding.severity)) + ": " + finding.text);
    }
    shown_.clear();
  }

  const Totals& totals() const { return totals_; }
  // The bytes --optimize saved in the files made.
  std::uint64_t saved() const { return savings_.Total(); }

  // A line of output, clear of the progress line.
  void Say(const std::string& line) {
    if (!options_.quiet) Print(line);
  }

 private:
  // The content of the web set's favicon.svg: empty for a master that is no
  // drawing; with --web-dark, both drawings in one.
  std::string WebFaviconSvg(const std::string& pictureName, std::span<const std::uint8_t> svgContent) {
    std::vector<std::uint8_t> dark;
    if (options_.webDark) {
      if (svgContent.empty())
        throw ENoFaviconDrawing("--web-dark: favicon.svg is made only from an SVG drawing, and \"" + pictureName +
                                "\" is none");
      MasterFile darkDrawing = LoadMaster(*options_.webDark, options_.filter);
      if (darkDrawing.svgContent.empty())
        throw ENoFaviconDrawing("--web-dark: \"" + *options_.webDark + "\" is no SVG drawing");
      dark = std::move(darkDrawing.svgContent);
    }
    if (svgContent.empty()) return {};
    return FaviconSvg(svgContent, pictureName, dark, options_.webDark.value_or(""));
  }

  // The NxN.png set: for each edge length n of the run, the white n x n
  // surface `draw` makes, in the window's encoding, named as the window
  // names it.
  void IconSetFiles(const std::string& folder, const std::function<TSurface(int n)>& draw) {
    std::vector<PlannedFile> files;
    for (const int n : options_.SetSizes())
      files.push_back({IconFileName(folder, n), [&draw, n] { return EncodePng(draw(n)); }, IconPixels(n)});
    Process(files);
  }

  // The icon of edge n as the renderer draws it, over white.
  static TSurface RenderedIcon(IconRenderer& renderer, int n) { return ToSurface(renderer.Icon(n, 0, kWhite)); }

  void Print(const std::string& line) {
    if (progress_ != nullptr)
      progress_->Around([&] { out_ << line << "\n" << std::flush; });
    else
      out_ << line << "\n";
  }

  const Options& options_;
  std::ostream& out_;
  ProgressLine* progress_;
  PreviewSheet* sheet_;
  std::vector<ShownIcon> shown_;
  Totals totals_;
  PngSavings savings_;
};

// `saved`: what --optimize saved, when given.
std::string Summary(Mode mode, const Totals& t, std::optional<std::uint64_t> saved, double seconds) {
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  const std::string files = std::to_string(t.files) + (t.files == 1 ? " file, " : " files, ") +
                            std::to_string(t.bytes) + " bytes";
  // The share is of the bytes the run would write without --optimize.
  std::string optimized;
  if (saved) {
    char share[32];
    const std::uint64_t without = t.bytes + *saved;
    std::snprintf(share, sizeof share, "%.1f %%",
                  without == 0 ? 0.0 : 100.0 * static_cast<double>(*saved) / static_cast<double>(without));
    optimized = "; --optimize saved " + std::to_string(*saved) + (*saved == 1 ? " byte (" : " bytes (") + share + ")";
  }
  switch (mode) {
    case Mode::Write: return "velmora-cli: wrote " + files + " in " + time + optimized;
    case Mode::DryRun: return "velmora-cli: would write " + files + " (dry run, " + time + ")" + optimized;
    case Mode::Check:
      return "velmora-cli: checked " + files + ": " +
             (t.stale == 0 ? std::string("all up to date") : std::to_string(t.stale) + " stale") + " (" + time + ")";
    case Mode::Lint:
      return "velmora-cli: linted " + files + ": " + std::to_string(t.errors) +
             (t.errors == 1 ? " error, " : " errors, ") + std::to_string(t.warnings) +
             (t.warnings == 1 ? " warning" : " warnings") + " (" + time + ")";
  }
  return {};
}

}  // namespace

int Run(const Options& options, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const auto start = std::chrono::steady_clock::now();
  std::optional<ProgressLine> progress;
  if (errIsTerminal && !options.quiet) progress.emplace(err);
  std::optional<PreviewSheet> sheet;
  if (options.preview) sheet.emplace();
  Runner runner(options, out, progress ? &*progress : nullptr, sheet ? &*sheet : nullptr);
  int status = 0;
  for (const std::string& picture : options.pictures) {
    try {
      if (progress) progress->Begin("reading " + picture);
      MasterFile main = LoadMaster(picture, options.filter);
      std::vector<MasterFile> masters;
      for (const Options::SizedMaster& given : options.masters) masters.push_back(LoadMaster(given.file, options.filter));
      MasterSet set(main.Source());
      for (std::size_t i = 0; i < masters.size(); ++i) set.Add(options.masters[i].size, masters[i].Source());
      PictureSource& source = masters.empty() ? main.Source() : set;
      if (options.WantsIconSet()) {
        // The picture's own folder as the file system sees it (on Windows
        // "/" separates folders here too), or --out.
        std::string folder = SystemFolderOf(picture);
        if (options.haveOutDir) {
          folder = options.outDir;
          if (platform::FolderPartLength(folder) != folder.size()) folder.push_back('/');
        }
        // A picture of the window's kinds alone makes the window's files.
        if (main.graphic && masters.empty())
          runner.IconSet(*main.graphic, folder);
        else
          runner.IconSet(source, folder);
      }
      if (options.WantsPackages()) runner.Packages(source, picture, main.svgContent);
      if (options.mode == Mode::Lint) runner.Lint(main.graphic.get(), source, picture);
    } catch (const std::exception& failure) {
      if (progress) progress->Stop();
      out.flush();
      err << ErrorText(failure) << "\n";
      status = 1;
      break;
    }
  }
  if (status == 0 && sheet) {
    try {
      if (progress) progress->Begin(*options.preview);
      const std::string folder = WindowFolderOf(*options.preview);
      if (!folder.empty()) MakeFolders(folder);
      ReplaceFile(*options.preview, EncodePng(sheet->Draw()));
      runner.Say(*options.preview);
    } catch (const std::exception& failure) {
      if (progress) progress->Stop();
      out.flush();
      err << ErrorText(failure) << "\n";
      status = 1;
    }
  }
  if (progress) progress->Stop();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status == 0 && !options.quiet && options.UsesPackagerOptions())
    err << Summary(options.mode, runner.totals(),
                   options.optimize ? std::optional<std::uint64_t>(runner.saved()) : std::nullopt, seconds)
        << "\n";
  if (status == 0 && options.mode == Mode::Check && runner.totals().stale > 0) status = 1;
  if (status == 0 && options.mode == Mode::Lint &&
      (runner.totals().errors > 0 || (options.strict && runner.totals().warnings > 0)))
    status = 1;
  return status;
}

}  // namespace velmora::cli
