#include "projects/sync.h"

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "icons/packager/file_pipeline.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/macos_grid.h"
#include "icons/packager/master_file.h"
#include "icons/packager/master_set.h"
#include "icons/packager/svg_favicon.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "projects/framework_layouts.h"

namespace velmora::projects {

namespace {

// The largest project file read: a hand-written file of a few kilobytes; a
// larger one is not a project file.
constexpr std::uint64_t kMaxProjectFileBytes = 1 << 20;

std::string ReadProjectText(const std::string& path) {
  std::string text;
  if (const int error = platform::ReadWholeText(path, kMaxProjectFileBytes, text); error != 0) {
    std::error_code missing;
    if (!std::filesystem::exists(platform::PathOf(path), missing))
      throw ProjectFileError(std::string(kProjectFileName), 0, "file",
                             "missing in this folder ('velmora-cli init PICTURE' writes one)");
    throw ProjectFileError(std::string(kProjectFileName), 0, "file",
                           "cannot be read: " + platform::SystemErrorText(error));
  }
  return text;
}

}  // namespace

Project LoadProject(const std::string& root) {
  Project project = ReadProjectFile(ReadProjectText(JoinPath(root, std::string(kProjectFileName))));
  CheckProjectFiles(project, root);
  return project;
}

// Each picture the targets draw from, loaded once per filter.
class ProjectSync::Pictures {
 public:
  Pictures(const Project& project, const std::string& root) : project_(project), root_(root) {}

  // The picture's renderer; `optimize` makes its PNG files the smallest.
  IconRenderer& Renderer(const ProjectPath& picture, ResampleFilter filter, bool withMasters, bool optimize) {
    const auto key = std::make_tuple(picture.path, filter, withMasters, optimize);
    if (const auto found = renderers_.find(key); found != renderers_.end()) return *found->second;
    MasterFile& main = Load(picture, filter);
    PictureSource* source = &main.Source();
    if (withMasters && !project_.sources.masters.empty()) {
      auto set = std::make_unique<MasterSet>(main.Source());
      for (const Sources::Master& master : project_.sources.masters)
        set->Add(master.size, Load(master.file, filter).Source());
      source = set.get();
      sets_.push_back(std::move(set));
    }
    const PngWriting png{optimize ? PngEffort::Smallest : PngEffort::Fast, nullptr};
    return *renderers_.emplace(key, std::make_unique<IconRenderer>(*source, png)).first->second;
  }

  // The renderer's icons on the macOS grid in a target's style, kept for the
  // sync as the renderers are.
  MacGridIcons& MacGrid(IconRenderer& renderer, const IconStyle& style, bool shadow) {
    const auto key = std::make_tuple(&renderer, style.paddingPercent, BackgroundKey(style.background), shadow);
    if (const auto found = grids_.find(key); found != grids_.end()) return *found->second;
    return *grids_.emplace(key, std::make_unique<MacGridIcons>(renderer, style, shadow)).first->second;
  }

  // The picture by the filter as a picture of any size (for wide ones such
  // as a wordmark); null for an SVG drawing.
  GraphicSource* Graphic(const ProjectPath& picture, ResampleFilter filter) {
    return Load(picture, filter).graphicSource.get();
  }

  // favicon.svg of the web picture (the main one unless [sources] names its
  // own), made once: the drawing, combined with web-dark's; empty when it
  // is no drawing. A web-dark that is no drawing, or beside a web picture
  // that is none, is a project file error at its line.
  std::span<const std::uint8_t> FaviconSvg(ResampleFilter filter) {
    if (!faviconSvg_) {
      const Sources& s = project_.sources;
      const ProjectPath& web = s.web ? *s.web : s.icon;
      const std::vector<std::uint8_t>& light = Load(web, filter).svgContent;
      std::string svg;
      if (s.webDark) {
        if (light.empty())
          throw ProjectFileError(project_.fileName, s.webDark->line, s.webDark->key,
                                 "favicon.svg is made only from an SVG drawing, and '" + web.path + "' is none");
        const std::vector<std::uint8_t>& dark = Load(*s.webDark, filter).svgContent;
        if (dark.empty())
          throw ProjectFileError(project_.fileName, s.webDark->line, s.webDark->key,
                                 "'" + s.webDark->path + "' is no SVG drawing");
        svg = velmora::FaviconSvg(light, web.path, dark, s.webDark->path);
      } else if (!light.empty()) {
        svg = velmora::FaviconSvg(light, web.path, {}, "");
      }
      faviconSvg_ = std::vector<std::uint8_t>(svg.begin(), svg.end());
    }
    return *faviconSvg_;
  }

 private:
  MasterFile& Load(const ProjectPath& picture, ResampleFilter filter) {
    const auto key = std::make_pair(picture.path, filter);
    if (const auto found = files_.find(key); found != files_.end()) return found->second;
    return files_.emplace(key, LoadMaster(ProjectFilePath(root_, picture.path), filter)).first->second;
  }

  const Project& project_;
  std::string root_;
  std::map<std::pair<std::string, ResampleFilter>, MasterFile> files_;
  std::vector<std::unique_ptr<MasterSet>> sets_;
  std::map<std::tuple<std::string, ResampleFilter, bool, bool>, std::unique_ptr<IconRenderer>> renderers_;
  std::map<std::tuple<IconRenderer*, double, long, bool>, std::unique_ptr<MacGridIcons>> grids_;
  std::optional<std::vector<std::uint8_t>> faviconSvg_;
};

namespace {

// A target's view of the project's pictures, by its filter.
class TargetView : public TargetPictures {
 public:
  TargetView(const Project& project, ProjectSync::Pictures& pictures, const Target& target)
      : project_(project), pictures_(pictures), target_(target) {}

  IconRenderer& Icon(Platform platform) override {
    const Sources& s = project_.sources;
    const std::optional<ProjectPath>* own = nullptr;
    switch (platform) {
      case Platform::Main: break;
      case Platform::Android: own = &s.android; break;
      case Platform::Ios: own = &s.ios; break;
      case Platform::Macos: own = &s.macos; break;
      case Platform::Windows: own = &s.windows; break;
      case Platform::Web: own = &s.web; break;
    }
    // The hand-made masters refine the main picture only.
    if (own != nullptr && own->has_value()) return Renderer(**own, false);
    return Renderer(s.icon, true);
  }

  AndroidLayerPictures AndroidLayers() override {
    const Sources& s = project_.sources;
    AndroidLayerPictures layers;
    if (s.androidForeground) layers.foreground = &Renderer(*s.androidForeground, false);
    if (s.androidMonochrome) layers.monochrome = &Renderer(*s.androidMonochrome, false);
    if (s.androidBackground && s.androidBackground->picture)
      layers.background = &Renderer(*s.androidBackground->picture, false);
    if (s.androidBackground) layers.backgroundColour = s.androidBackground->colour;
    return layers;
  }

  IconRenderer& SplashLogo() override { return Renderer(project_.splash->logo, false); }

  SplashStyle SplashLook() override {
    const Splash& splash = *project_.splash;
    SplashStyle look;
    look.lightBackground = splash.background;
    look.darkBackground = splash.darkBackground;
    look.iconBackground = splash.iconBackground;
    if (splash.brand) {
      look.brand = pictures_.Graphic(*splash.brand, target_.style.filter);
      if (look.brand == nullptr)
        throw ProjectFileError(project_.fileName, splash.brand->line, splash.brand->key,
                               "'" + splash.brand->path + "' is an SVG drawing; the brand picture must be a raster picture");
    }
    return look;
  }

  IosAppearancePictures IosAppearances() override {
    IosAppearancePictures own;
    if (project_.sources.iosDark) own.dark = &Renderer(*project_.sources.iosDark, false);
    if (project_.sources.iosTinted) own.tinted = &Renderer(*project_.sources.iosTinted, false);
    return own;
  }

  MacGridIcons& MacGrid() override {
    return pictures_.MacGrid(Icon(Platform::Macos), target_.style, target_.macosShadow);
  }

  std::span<const std::uint8_t> FaviconSvg() override { return pictures_.FaviconSvg(target_.style.filter); }

 private:
  IconRenderer& Renderer(const ProjectPath& picture, bool withMasters) {
    return pictures_.Renderer(picture, target_.style.filter, withMasters, target_.optimize);
  }

  const Project& project_;
  ProjectSync::Pictures& pictures_;
  const Target& target_;
};

}  // namespace

ProjectSync::ProjectSync(const Project& project, std::string root)
    : project_(project), root_(std::move(root)), pictures_(std::make_unique<Pictures>(project_, root_)) {}

ProjectSync::~ProjectSync() = default;

std::vector<PlannedFile> ProjectSync::Plan() {
  std::vector<PlannedFile> files;
  for (const Target& target : project_.targets) {
    TargetView view(project_, *pictures_, target);
    for (PlannedFile& file : PlanTargetIcons(project_, target, root_, view)) files.push_back(std::move(file));
  }
  return files;
}

SyncTotals SyncFiles(std::span<const PlannedFile> files, SyncMode mode, bool optimized,
                     const std::function<void(const StaleFile&)>& stale) {
  SyncTotals totals;
  MakeInOrder(files, FileHelpers(optimized), [&](const PlannedFile& file, Bytes bytes) {
    ++totals.files;
    const FileState state = CompareFile(file.path, bytes);
    if (state == FileState::Current) return;
    ++totals.changed;
    stale({file.path, state});
    if (mode != SyncMode::Write) return;
    const std::string folder = platform::TextOf(platform::PathOf(file.path).parent_path());
    if (!folder.empty()) MakeFolders(folder);
    ReplaceFile(file.path, bytes);
  });
  return totals;
}

}  // namespace velmora::projects
