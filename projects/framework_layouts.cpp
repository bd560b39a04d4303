#include "projects/framework_layouts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "icons/generate.h"

#include "icons/packager/android_notification.h"
#include "icons/packager/android_set.h"
#include "icons/packager/desktop_icons.h"
#include "icons/packager/android_splash.h"
#include "icons/packager/apple_icon.h"
#include "icons/packager/ios_splash.h"
#include "icons/packager/macos_set.h"
#include "icons/packager/web_set.h"
#include "icons/packager/web_splash.h"
#include "platform/paths.h"
#include "projects/html_head.h"
#include "projects/owned_files.h"
#include "projects/xcode_project.h"

namespace velmora::projects {

namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(platform::PathOf(path), error);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(platform::PathOf(path), error);
}

// One PNG: the picture at n x n in the target's style.
PlannedFile Png(IconRenderer& renderer, const std::string& path, int n, const IconStyle& style) {
  return {path, [&renderer, n, style] { return renderer.IconPng(n, style.paddingPercent, style.background); },
          IconPixels(n)};
}

struct NamedSize {
  std::string_view name;
  int pixels;
};

// The files of Tauri's icon folder, as its CLI's `icon` command names them
// and its configuration template lists them (desktop bundles and the
// Windows Store logos).
constexpr std::array<NamedSize, 15> kTauriPngs = {{
    {"32x32.png", 32},
    {"64x64.png", 64},
    {"128x128.png", 128},
    {"128x128@2x.png", 256},
    {"icon.png", 512},
    {"Square30x30Logo.png", 30},
    {"Square44x44Logo.png", 44},
    {"Square71x71Logo.png", 71},
    {"Square89x89Logo.png", 89},
    {"Square107x107Logo.png", 107},
    {"Square142x142Logo.png", 142},
    {"Square150x150Logo.png", 150},
    {"Square284x284Logo.png", 284},
    {"Square310x310Logo.png", 310},
    {"StoreLogo.png", 50},
}};

// Tauri's icons/ios: the files of the AppIcon set of its Xcode project
// template, which `tauri ios init` copies into gen/apple. The "-1" copies
// are the iPad slots of the same pixel size.
constexpr std::array<NamedSize, 18> kTauriIosFiles = {{
    {"AppIcon-20x20@1x.png", 20},     {"AppIcon-20x20@2x.png", 40},   {"AppIcon-20x20@2x-1.png", 40},
    {"AppIcon-20x20@3x.png", 60},     {"AppIcon-29x29@1x.png", 29},   {"AppIcon-29x29@2x.png", 58},
    {"AppIcon-29x29@2x-1.png", 58},   {"AppIcon-29x29@3x.png", 87},   {"AppIcon-40x40@1x.png", 40},
    {"AppIcon-40x40@2x.png", 80},     {"AppIcon-40x40@2x-1.png", 80}, {"AppIcon-40x40@3x.png", 120},
    {"AppIcon-512@2x.png", 1024},     {"AppIcon-60x60@2x.png", 120},  {"AppIcon-60x60@3x.png", 180},
    {"AppIcon-76x76@1x.png", 76},     {"AppIcon-76x76@2x.png", 152},  {"AppIcon-83.5x83.5@2x.png", 167},
}};

// electron-builder's build resources: the Linux icon set it reads from
// build/icons, named NxN.png.
constexpr std::array<int, 9> kElectronLinuxSizes = {16, 24, 32, 48, 64, 128, 256, 512, 1024};

// Flutter's web template: the manifest's icons and the favicon.
constexpr std::array<NamedSize, 2> kFlutterWebIcons = {{{"icons/Icon-192.png", 192}, {"icons/Icon-512.png", 512}}};
constexpr std::array<NamedSize, 2> kFlutterMaskableIcons = {
    {{"icons/Icon-maskable-192.png", 192}, {"icons/Icon-maskable-512.png", 512}}};
constexpr NamedSize kFlutterFavicon = {"favicon.png", 16};

// A Capacitor app's page, its source rather than the build's copy: the
// folders where the web frameworks keep index.html (Angular and Ionic's
// src/, Create React App's public/, Vite's project root), then the web
// folder the capacitor config names (a plain app's www/, which is its
// source).
constexpr std::array<std::string_view, 3> kCapacitorPages = {"src/index.html", "public/index.html", "index.html"};

// The links of the web set's favicons that a framework's page has none
// for (its large PNG, and favicon.svg when the web picture is a drawing),
// by the href prefix of their folder.
HeadLinks FaviconLinks(const std::string& prefix, bool svg) {
  HeadLinks links{.rel = "icon", .hrefs = {prefix + FaviconPngName(kLargeFaviconPng), prefix + std::string(kFaviconSvg)},
                  .tags = {FaviconPngLink(kLargeFaviconPng, prefix)}};
  if (svg) links.tags.push_back(FaviconSvgLink(prefix));
  return links;
}

class Planner {
 public:
  Planner(const Project& project, const Target& target, const std::string& root, TargetPictures& pictures)
      : project_(project), target_(target), folder_(TargetFolder(root, target)), pictures_(pictures) {}

  std::vector<PlannedFile> Plan() {
    PlanIcons();
    if (target_.splash && project_.splash) PlanSplash();
    if (target_.edit && !xcodeResources_.empty()) XcodeProjectEdit();
    for (const std::string& path : ownedTextOrder_)
      files_.push_back({path, [text = ownedTexts_.at(path)] { return TextBytes(text); }});
    return std::move(files_);
  }

 private:
  void PlanIcons() {
    switch (target_.framework) {
      case Framework::Tauri: Tauri(); break;
      case Framework::Capacitor: Capacitor(); break;
      case Framework::Electron: Electron(); break;
      case Framework::Flutter: Flutter(); break;
      case Framework::ReactNative: ReactNative(); break;
      case Framework::Android: Android(Path("app/src/main/res")); break;
      case Framework::Xcode: Xcode(); break;
    }
  }

  void PlanSplash() {
    const SplashStyle look = pictures_.SplashLook();
    IconRenderer& logo = pictures_.SplashLogo();
    // The startup images, and their links in the app's page where the
    // target may edit it (else in the snippet file beside the pictures).
    const auto web = [&](const std::string& folder, const std::string& hrefPrefix, const std::string& pagePath) {
      if (project_.splash->web == WebStartup::None ||
          !IsFolder(platform::TextOf(platform::PathOf(folder).parent_path())))
        return;
      WebStartupOptions options;
      options.compact = project_.splash->web == WebStartup::Compact;
      options.hrefPrefix = hrefPrefix;
      std::string* page = target_.edit && !pagePath.empty() ? OwnedText(pagePath) : nullptr;
      if (page != nullptr) {
        options.snippetFile.clear();
        *page = WithHeadLinks(*page, pagePath, {{.rel = std::string(kStartupImageRel), .hrefs = {}, .tags = WebStartupTags(options)}});
      }
      Add(PlanWebStartupImages(logo, folder, look, options));
    };
    switch (target_.framework) {
      case Framework::Flutter:
        if (IsFolder(Path("android"))) {
          AndroidSplashTheme theme{.styleName = "LaunchTheme",
                                   .parent = "@android:style/Theme.Light.NoTitleBar",
                                   .nightParent = "@android:style/Theme.Black.NoTitleBar"};
          // The template's own launch background of Android 5 and later.
          theme.launchBackgroundFolders = {"drawable", "drawable-v21", "drawable-night"};
          AndroidSplash(logo, look, theme);
        }
        if (IsFolder(Path("ios")))
          IosSplash(logo, look, {.storyboardFolder = Path("ios/Runner/Base.lproj"), .catalogFolder = Path("ios/Runner/Assets.xcassets")},
                    Path("ios/Runner/Info.plist"));
        web(Path("web/splash"), "splash/", Path("web/index.html"));
        break;
      case Framework::Capacitor:
        if (IsFolder(Path("android")))
          AndroidSplash(logo, look, {.styleName = "AppTheme.NoActionBarLaunch", .parent = "Theme.SplashScreen"});
        if (IsFolder(Path("ios")))
          IosSplash(logo, look, {.storyboardFolder = Path("ios/App/App/Base.lproj"), .catalogFolder = Path("ios/App/App/Assets.xcassets")},
                    Path("ios/App/App/Info.plist"));
        web(Path("public/splash"), "/splash/", CapacitorPage());
        break;
      case Framework::ReactNative:
        if (IsFolder(Path("android"))) AndroidChildThemeSplash(logo, look, Path("android/app/src/main"));
        if (const std::optional<std::string> app = ReactNativeAppFolder())
          IosSplash(logo, look, {.storyboardFolder = *app, .catalogFolder = JoinPath(*app, "Images.xcassets")},
                    JoinPath(*app, "Info.plist"));
        break;
      case Framework::Android: AndroidChildThemeSplash(logo, look, Path("app/src/main")); break;
      case Framework::Xcode: {
        // The storyboard beside the app's catalog, in the app's folder.
        const IosSplashPlaces places{.storyboardFolder = platform::TextOf(platform::PathOf(xcodeCatalog_).parent_path()),
                                     .catalogFolder = xcodeCatalog_};
        Add(PlanIosSplash(logo, look, places));
        xcodeResources_.push_back(places.storyboardFile);
        xcodeStoryboard_ = platform::TextOf(platform::PathOf(places.storyboardFile).stem());
        break;
      }
      default: break;
    }
  }

  // Android 12's splash screen for an app whose launcher activity starts in
  // the app's own theme: a child of that theme which adds the splash screen
  // (before Android 12 the same style without it), named by the launcher
  // activity. The rest of the app's look stays its theme's.
  void AndroidChildThemeSplash(IconRenderer& logo, const SplashStyle& look, const std::string& module) {
    const std::string manifestPath = JoinPath(module, "AndroidManifest.xml");
    std::string* manifest = OwnedText(manifestPath);
    if (manifest == nullptr) return;
    const std::string style = "Theme.Velmora.Splash";
    const std::string reference = "@style/" + style;
    AndroidSplashTheme theme{.styleName = style};
    theme.parent = LauncherTheme(*manifest, manifestPath);
    // After a first sync the activity names our style: its parent is the
    // one the base file of that sync holds.
    if (theme.parent == reference) theme.parent = SplashThemeParent(JoinPath(module, "res/values/" + theme.themeFile), style);
    if (theme.parent.empty())
      throw OwnedFileError(manifestPath + ": neither the launcher activity nor the application names a theme to "
                                          "base the splash screen on");
    // Our own name for the launch background, which these apps do not use.
    theme.launchBackground = "velmora_launch_background";
    CheckNoOtherStyle(JoinPath(module, "res"), style, theme.themeFile);
    const std::string base = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n    <style name=\"" + style +
                             "\" parent=\"" + theme.parent + "\"/>\n</resources>\n";
    files_.push_back({JoinPath(module, "res/values/" + theme.themeFile), [base] { return TextBytes(base); }});
    Add(PlanAndroidSplash(logo, module, look, theme));
    if (target_.edit) *manifest = WithLauncherTheme(*manifest, manifestPath, reference);
  }

  // The launch storyboard and its catalog's sets, and the app's Info.plist
  // naming that storyboard where the target allows edits. An app whose
  // Info.plist is made by the build (no file) names it in its build
  // settings, which sync leaves alone.
  void IosSplash(IconRenderer& logo, const SplashStyle& look, const IosSplashPlaces& places, const std::string& infoPlist) {
    Add(PlanIosSplash(logo, look, places));
    if (!target_.edit) return;
    if (std::string* text = OwnedText(infoPlist))
      *text = WithLaunchStoryboard(*text, infoPlist, platform::TextOf(platform::PathOf(places.storyboardFile).stem()));
  }

  // Android 12's theme, unless another file of values-v31 defines that
  // style already (two definitions would not build).
  void AndroidSplash(IconRenderer& logo, const SplashStyle& look, const AndroidSplashTheme& theme) {
    const std::string module = Path("android/app/src/main");
    CheckNoOtherStyle(JoinPath(module, "res"), theme.styleName, theme.themeFile);
    Add(PlanAndroidSplash(logo, module, look, theme));
  }

  // The app folder of a React Native project's iOS part: the folder of
  // ios/ that holds Images.xcassets.
  std::optional<std::string> ReactNativeAppFolder() const {
    if (!IsFolder(Path("ios"))) return std::nullopt;
    std::vector<std::string> apps;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(platform::PathOf(Path("ios")), error))
      if (entry.is_directory() && IsFolder(JoinPath(platform::TextOf(entry.path()), "Images.xcassets")))
        apps.push_back(platform::TextOf(entry.path()));
    std::sort(apps.begin(), apps.end());
    if (apps.empty()) return std::nullopt;
    return apps.front();
  }

  std::string Path(std::string_view relative) const { return JoinPath(folder_, std::string(relative)); }
  const IconStyle& style() const { return target_.style; }
  void Add(std::vector<PlannedFile> more) {
    for (PlannedFile& file : more) files_.push_back(std::move(file));
  }

  // An app module's resources, and its manifest naming the icons when the
  // module has one (a res folder in src/main).
  void Android(const std::string& resFolder, bool manifest = true) {
    const AndroidLayerPictures layers = pictures_.AndroidLayers();
    Add(PlanAndroidResources(pictures_.Icon(Platform::Android), resFolder, style(), layers));
    // The notification icons' shape: the monochrome layer's picture, as
    // --monochrome gives it on the command line, else the Android one.
    if (!target_.androidNotification.empty())
      Add(PlanAndroidNotification(layers.monochrome != nullptr ? *layers.monochrome : pictures_.Icon(Platform::Android),
                                  resFolder, target_.androidNotification, style()));
    if (!manifest || !target_.edit) return;
    const std::string path = JoinPath(platform::TextOf(platform::PathOf(resFolder).parent_path()), "AndroidManifest.xml");
    if (std::string* text = OwnedText(path)) *text = WithManifestIcons(*text, path);
  }

  // An owned text file (a manifest, an Info.plist) as the edits so far
  // leave it (read once; nullptr when there is none). Every edit of one file
  // goes into one planned file.
  std::string* OwnedText(const std::string& path) {
    if (const auto found = ownedTexts_.find(path); found != ownedTexts_.end()) return &found->second;
    std::optional<std::string> text = ReadOwnedText(path);
    if (!text) return nullptr;
    ownedTextOrder_.push_back(path);
    return &ownedTexts_.emplace(path, std::move(*text)).first->second;
  }
  // The app icon set of an asset catalog. A set already there keeps its
  // layout (single size or every size) and its file names; its
  // Contents.json is edited only where the target allows it.
  void Ios(const std::string& catalog) {
    const std::optional<ExistingIosSet> existing = ReadExistingIosSet(catalog);
    std::vector<PlannedFile> set = PlanIosSet(pictures_.Icon(Platform::Ios), catalog, existing && existing->legacy, style(),
                                              pictures_.IosAppearances(), existing ? &existing->layout : nullptr);
    if (existing && !target_.edit) set.pop_back();  // Contents.json, planned last
    Add(std::move(set));
  }
  void Ico(const std::string& path) {
    const std::span<const int> sizes = target_.icoSizes.empty() ? std::span<const int>(kIcoSizes) : target_.icoSizes;
    files_.push_back(PlanIco(pictures_.Icon(Platform::Windows), path, sizes, style()));
  }
  void Icns(const std::string& path) {
    files_.push_back(target_.icnsOnGrid ? PlanIcns(pictures_.MacGrid(), path)
                                        : PlanIcns(pictures_.Icon(Platform::Macos), path, style()));
  }
  // The macOS app icon set of an asset catalog, on the macOS grid. A set
  // already there keeps its file names (Flutter's app_icon_N.png) and its
  // Contents.json; otherwise the set is written whole.
  void MacosIcons(const std::string& catalog) {
    MacGridIcons& grid = pictures_.MacGrid();
    const std::optional<std::vector<MacSetFile>> existing = ReadExistingMacSet(catalog);
    if (!existing) {
      Add(PlanMacosSet(grid, catalog));
      return;
    }
    const std::string set = MacosSetFolder(catalog);
    for (const MacSetFile& file : *existing)
      files_.push_back({JoinPath(set, file.name), [&grid, n = file.pixels] { return grid.Png(n); }, IconPixels(file.pixels)});
  }

  void Tauri() {
    const std::string tauri = Path("src-tauri");
    const std::string icons = JoinPath(tauri, "icons");
    IconRenderer& main = pictures_.Icon(Platform::Main);
    for (const NamedSize& f : kTauriPngs) files_.push_back(Png(main, JoinPath(icons, std::string(f.name)), f.pixels, style()));
    Ico(JoinPath(icons, "icon.ico"));
    Icns(JoinPath(icons, "icon.icns"));
    Android(JoinPath(icons, "android"), false);
    IconRenderer& ios = pictures_.Icon(Platform::Ios);
    // App Store icons carry no alpha: the iOS files are opaque, over white
    // when the style has none.
    IconStyle opaque = style();
    if (!opaque.background) opaque.background = kWhite;
    for (const NamedSize& f : kTauriIosFiles)
      files_.push_back(Png(ios, JoinPath(icons, "ios/" + std::string(f.name)), f.pixels, opaque));
    if (IsFolder(JoinPath(tauri, "gen/android"))) Android(JoinPath(tauri, "gen/android/app/src/main/res"));
    if (IsFolder(JoinPath(tauri, "gen/apple/Assets.xcassets"))) Ios(JoinPath(tauri, "gen/apple/Assets.xcassets"));
  }

  void Capacitor() {
    if (IsFolder(Path("android"))) Android(Path("android/app/src/main/res"));
    if (IsFolder(Path("ios"))) {
      Ios(Path("ios/App/App/Assets.xcassets"));
      AppleIcon(Path("ios/App"), Path("ios/App/App/Assets.xcassets"));
    }
    for (const char* web : {"public", "src/assets"})
      if (IsFolder(Path(web))) {
        const std::span<const std::uint8_t> svg = pictures_.FaviconSvg();
        Add(PlanWebSet(pictures_.Icon(Platform::Web), Path(std::string(web) + "/icons"), style(), svg));
        // The page links the favicons the template has no link for, where
        // the site serves the set: public/ at its root, src/assets/ as
        // assets/.
        const std::string page = CapacitorPage();
        if (target_.edit && !page.empty())
          if (std::string* text = OwnedText(page))
            *text = WithHeadLinks(*text, page, {FaviconLinks(std::string_view(web) == "public" ? "/icons/" : "assets/icons/", !svg.empty())});
        // The site's own manifest names the set's icons.
        for (const char* manifest : {"manifest.json", "manifest.webmanifest"})
          WebManifest(Path(std::string(web) + "/" + manifest), WebManifestIcons("icons/"));
        break;
      }
  }

  // The Capacitor app's page (kCapacitorPages, then the config's webDir);
  // empty when it has none.
  std::string CapacitorPage() {
    for (const std::string_view page : kCapacitorPages)
      if (IsFile(Path(page))) return Path(page);
    if (const std::optional<std::string> config = ReadOwnedText(Path("capacitor.config.json"))) {
      const nlohmann::json json = nlohmann::json::parse(*config, nullptr, false);
      if (json.is_object() && json.contains("webDir") && json["webDir"].is_string()) {
        const std::string webDir = json["webDir"].get<std::string>();
        const fs::path page = (platform::PathOf(webDir) / "index.html").lexically_normal();
        // Only a folder inside the project's.
        if (!page.is_absolute() && !page.has_root_name() && !webDir.empty() && *page.begin() != ".." &&
            IsFile(Path(platform::TextOf(page))))
          return Path(platform::TextOf(page));
      }
    }
    return {};
  }

  void WebManifest(const std::string& path, const std::vector<WebManifestIcon>& icons) {
    if (!target_.edit) return;
    if (std::optional<PlannedFile> edited = PlanWebManifestIcons(path, icons)) files_.push_back(std::move(*edited));
  }

  void Electron() {
    Icns(Path("build/icon.icns"));
    Ico(Path("build/icon.ico"));
    IconRenderer& main = pictures_.Icon(Platform::Main);
    for (const int n : kElectronLinuxSizes)
      files_.push_back(Png(main, IconFileName(Path("build/icons/"), n), n, style()));
  }

  void Flutter() {
    if (IsFolder(Path("android"))) Android(Path("android/app/src/main/res"));
    if (IsFolder(Path("ios"))) {
      Ios(Path("ios/Runner/Assets.xcassets"));
      AppleIcon(Path("ios"), Path("ios/Runner/Assets.xcassets"));
    }
    if (IsFolder(Path("web"))) {
      IconRenderer& web = pictures_.Icon(Platform::Web);
      for (const NamedSize& f : kFlutterWebIcons) files_.push_back(Png(web, Path("web/" + std::string(f.name)), f.pixels, style()));
      for (const NamedSize& f : kFlutterMaskableIcons)
        files_.push_back(PlanMaskableIcon(web, Path("web/" + std::string(f.name)), f.pixels, style()));
      files_.push_back(Png(web, Path("web/" + std::string(kFlutterFavicon.name)), kFlutterFavicon.pixels, style()));
      // The web set's large favicon, and favicon.svg, beside the template's.
      files_.push_back(Png(web, Path("web/" + FaviconPngName(kLargeFaviconPng)), kLargeFaviconPng, style()));
      const std::span<const std::uint8_t> svg = pictures_.FaviconSvg();
      if (!svg.empty())
        files_.push_back({Path("web/" + std::string(kFaviconSvg)), [svg] { return Bytes(svg.begin(), svg.end()); }});
      if (target_.edit)
        if (std::string* page = OwnedText(Path("web/index.html")))
          *page = WithHeadLinks(*page, Path("web/index.html"), {FaviconLinks("", !svg.empty())});
      // The template's manifest names these icons; a manifest that does not
      // gets them.
      std::vector<WebManifestIcon> icons;
      for (const NamedSize& f : kFlutterWebIcons) icons.push_back({std::string(f.name), SizeText(f.pixels), ""});
      for (const NamedSize& f : kFlutterMaskableIcons) icons.push_back({std::string(f.name), SizeText(f.pixels), "maskable"});
      WebManifest(Path("web/manifest.json"), icons);
    }
    if (IsFolder(Path("macos"))) MacosIcons(Path("macos/Runner/Assets.xcassets"));
    if (IsFolder(Path("windows"))) Ico(Path("windows/runner/resources/app_icon.ico"));
  }

  void ReactNative() {
    if (IsFolder(Path("android"))) Android(Path("android/app/src/main/res"));
    if (IsFolder(Path("ios"))) {
      // The app's folder is named after the app: ios/<App>/Images.xcassets.
      const std::optional<std::string> app = ReactNativeAppFolder();
      if (!app)
        throw ProjectFileError(project_.fileName, target_.line, "targets.react-native",
                               "ios/ has no app folder with an Images.xcassets asset catalog");
      Ios(JoinPath(*app, "Images.xcassets"));
      AppleIcon(Path("ios"), JoinPath(*app, "Images.xcassets"));
    }
  }

  void Xcode() {
    // The asset catalog next to the app's sources: the first Assets.xcassets
    // within three folders of the target's, leaving out dependencies and
    // build products.
    std::vector<std::string> catalogs;
    std::error_code error;
    fs::recursive_directory_iterator it(platform::PathOf(folder_), fs::directory_options::skip_permission_denied, error),
        end;
    for (; !error && it != end; it.increment(error)) {
      const std::string name = platform::TextOf(it->path().filename());
      if (it->is_directory() && (name == "Pods" || name == "build" || name == "DerivedData" || name == "node_modules" ||
                                 (name.size() > 1 && name.front() == '.'))) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory() && name == "Assets.xcassets") {
        catalogs.push_back(platform::TextOf(it->path()));
        it.disable_recursion_pending();
      } else if (it.depth() >= 3) {
        it.disable_recursion_pending();
      }
    }
    std::sort(catalogs.begin(), catalogs.end());
    if (catalogs.empty())
      throw ProjectFileError(project_.fileName, target_.line, "targets.xcode",
                             "no Assets.xcassets asset catalog in '" + target_.folder + "'");
    Ios(catalogs.front());
    AppleIcon(folder_, catalogs.front());
  }

  // With apple-icon, the layered icon beside the iOS app's catalog, named
  // as the app icon set so that the app icon's build setting names both:
  // Xcode 26 builds the icon from the .icon, earlier Xcodes from the set.
  // `project` is the folder of the app's .xcodeproj. (The catalog is
  // remembered for the splash screen of a plain Xcode app too.)
  void AppleIcon(const std::string& project, const std::string& catalog) {
    xcodeFolder_ = project;
    xcodeCatalog_ = catalog;
    if (!target_.appleIcon) return;
    const std::string name = "AppIcon";
    Add(PlanAppleIcon(pictures_.Icon(Platform::Ios), JoinPath(platform::TextOf(platform::PathOf(catalog).parent_path()), name + ".icon"),
                      style(), pictures_.IosAppearances()));
    xcodeResources_.push_back(name + ".icon");
    xcodeSettings_.push_back({"ASSETCATALOG_COMPILER_APPICON_NAME", name});
  }

  // project.pbxproj of the target's Xcode project naming the files written
  // beside its catalog, and the launch storyboard named in the app's
  // Info.plist: the file the app target names (INFOPLIST_FILE), else the
  // INFOPLIST_KEY_ build setting of an Info.plist the build generates.
  void XcodeProjectEdit() {
    std::vector<std::string> projects;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(platform::PathOf(xcodeFolder_), error))
      if (entry.path().extension() == ".xcodeproj" && entry.is_directory())
        projects.push_back(platform::TextOf(entry.path().filename()));
    std::sort(projects.begin(), projects.end());
    const auto fail = [this](const std::string& what) {
      throw ProjectFileError(project_.fileName, target_.line, "targets." + std::string(FrameworkTable(target_.framework)), what);
    };
    const std::string shown =
        platform::TextOf(platform::PathOf(xcodeFolder_).lexically_relative(platform::PathOf(folder_)));
    if (projects.empty()) fail("no .xcodeproj in '" + shown + "' to build the new files into");
    if (projects.size() > 1) {
      std::string names;
      for (const std::string& p : projects) names += (names.empty() ? "" : ", ") + p;
      fail("'" + shown + "' holds several Xcode projects (" + names + ")");
    }
    const std::string path = JoinPath(JoinPath(xcodeFolder_, projects.front()), "project.pbxproj");
    std::string* text = OwnedText(path);
    if (text == nullptr) fail(projects.front() + " has no project.pbxproj");
    XcodeAppEdit edit{.target = target_.appTarget,
                      .catalog = platform::TextOf(
                          platform::PathOf(xcodeCatalog_).lexically_relative(platform::PathOf(xcodeFolder_))),
                      .resources = xcodeResources_,
                      .settings = xcodeSettings_};
    if (edit.target.empty()) {
      const std::vector<std::string> apps = XcodeAppTargets(*text, path);
      if (apps.size() > 1) {
        std::string names;
        for (const std::string& a : apps) names += (names.empty() ? "'" : ", '") + a + "'";
        fail(projects.front() + " has several app targets (" + names + "): name one with app-target");
      }
    }
    if (!xcodeStoryboard_.empty()) {
      const XcodeInfoPlist info = ReadXcodeInfoPlist(*text, path, edit.target);
      bool named = false;
      for (const std::string& file : info.files) {
        const std::string plist = ProjectFilePath(xcodeFolder_, file);
        if (plist.compare(0, folder_.size() + 1, folder_ + "/") != 0)
          throw OwnedFileError(path + ": INFOPLIST_FILE '" + file + "' is outside the project's folder");
        if (std::string* plistText = OwnedText(plist)) {
          *plistText = WithLaunchStoryboard(*plistText, plist, xcodeStoryboard_);
          named = true;
        }
      }
      if (!named && !info.generated)
        throw OwnedFileError(path + ": the app target's Info.plist is neither a file (INFOPLIST_FILE) nor generated "
                                    "(GENERATE_INFOPLIST_FILE = YES): nothing can name the launch storyboard");
      if (!named) edit.settings.push_back({"INFOPLIST_KEY_" + std::string(kLaunchStoryboardKey), xcodeStoryboard_});
    }
    *text = WithXcodeAppEdit(*text, path, edit);
  }

  const Project& project_;
  const Target& target_;
  std::string folder_;
  TargetPictures& pictures_;
  std::vector<PlannedFile> files_;
  std::map<std::string, std::string> ownedTexts_;
  std::vector<std::string> ownedTextOrder_;
  // The folder of the iOS app's .xcodeproj, its asset catalog, and what
  // project.pbxproj must name: the files beside the catalog, the build
  // settings, the launch storyboard (of a plain Xcode app).
  std::string xcodeFolder_;
  std::string xcodeCatalog_;
  std::vector<std::string> xcodeResources_;
  std::vector<std::pair<std::string, std::string>> xcodeSettings_;
  std::string xcodeStoryboard_;
};

}  // namespace

std::string TargetFolder(const std::string& root, const Target& target) {
  std::string folder = ProjectFilePath(root, target.folder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::vector<PlannedFile> PlanTargetIcons(const Project& project, const Target& target, const std::string& root,
                                         TargetPictures& pictures) {
  return Planner(project, target, root, pictures).Plan();
}

}  // namespace velmora::projects
