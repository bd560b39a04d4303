#include "icons/packager/web_splash.h"

#include <array>
#include <set>

#include "icons/packager/png_rgba_writer.h"
#include "icons/packager/xml_text.h"

namespace velmora {

namespace {

// The screens of the iPhones and iPads that run a current iOS or iPadOS, from
// the device screen sizes table of Apple's Human Interface Guidelines (the
// "Layout" page): portrait size in points, which Safari reports
// as device-width and device-height in CSS pixels, and the scale factor,
// its -webkit-device-pixel-ratio.
constexpr std::array<AppleScreen, 20> kAppleScreens = {{
    // iPhone
    {440, 956, 3},  // 16 Pro Max, 17 Pro Max
    {402, 874, 3},  // 16 Pro, 17 Pro, 17
    {420, 912, 3},  // Air
    {430, 932, 3},  // 16 Plus, 15 Pro Max, 15 Plus, 14 Pro Max
    {393, 852, 3},  // 16, 15 Pro, 15, 14 Pro
    {428, 926, 3},  // 14 Plus, 13 Pro Max, 12 Pro Max
    {390, 844, 3},  // 16e, 14, 13 Pro, 13, 12 Pro, 12
    {375, 812, 3},  // 13 mini, 12 mini, 11 Pro, XS, X
    {414, 896, 3},  // 11 Pro Max, XS Max
    {414, 896, 2},  // 11, XR
    {375, 667, 2},  // SE (2nd and 3rd generation), 8
    // iPad
    {1032, 1376, 2},  // Pro 13-inch (M4)
    {834, 1210, 2},   // Pro 11-inch (M4)
    {1024, 1366, 2},  // Pro 12.9-inch, Air 13-inch
    {834, 1194, 2},   // Pro 11-inch
    {820, 1180, 2},   // Air 11-inch, Air (4th and 5th generation), iPad (10th generation)
    {834, 1112, 2},   // Air (3rd generation), Pro 10.5-inch
    {810, 1080, 2},   // iPad (7th to 9th generation)
    {744, 1133, 2},   // mini (6th generation and later)
    {768, 1024, 2},   // mini (5th generation), iPad (6th generation)
}};

std::string Px(int n) { return std::to_string(n) + "px"; }

}  // namespace

std::span<const AppleScreen> AppleScreens() { return kAppleScreens; }

std::vector<WebStartupImage> WebStartupImages(const WebStartupOptions& options) {
  std::vector<WebStartupImage> images;
  for (const AppleScreen& screen : options.screens) {
    for (const bool landscape : {false, true}) {
      if (options.compact && landscape) continue;
      for (const bool dark : {false, true}) {
        if (options.compact && dark) continue;
        WebStartupImage image{screen, landscape, dark, 0, 0, {}, {}};
        image.width = (landscape ? screen.height : screen.width) * screen.ratio;
        image.height = (landscape ? screen.width : screen.height) * screen.ratio;
        image.file = "apple-splash-" + std::to_string(image.width) + "x" + std::to_string(image.height) +
                     (dark ? "-dark" : "") + ".png";
        image.media = "(device-width: " + Px(screen.width) + ") and (device-height: " + Px(screen.height) +
                      ") and (-webkit-device-pixel-ratio: " + std::to_string(screen.ratio) + ") and (orientation: " +
                      (landscape ? "landscape" : "portrait") + ")";
        if (!options.compact) image.media += dark ? " and (prefers-color-scheme: dark)" : " and (prefers-color-scheme: light)";
        images.push_back(std::move(image));
      }
    }
  }
  return images;
}

std::vector<std::string> WebStartupTags(const WebStartupOptions& options) {
  std::vector<std::string> tags;
  for (const WebStartupImage& image : WebStartupImages(options))
    tags.push_back("<link rel=\"" + std::string(kStartupImageRel) + "\" media=\"" + XmlEscaped(image.media) +
                   "\" href=\"" + XmlEscaped(options.hrefPrefix + image.file) + "\">");
  return tags;
}

std::string WebStartupHtml(const WebStartupOptions& options) {
  std::string html;
  for (const std::string& tag : WebStartupTags(options)) html += tag + "\n";
  return html;
}

std::vector<PlannedFile> PlanWebStartupImages(IconRenderer& logo, const std::string& folder, const SplashStyle& style,
                                              const WebStartupOptions& options) {
  const std::vector<WebStartupImage> images = WebStartupImages(options);
  for (const WebStartupImage& image : images) CheckLaunchImageSize(JoinPath(folder, image.file), image.width, image.height);
  std::vector<PlannedFile> files;
  std::set<std::string> planned;
  for (const WebStartupImage& image : images) {
    if (!planned.insert(image.file).second) continue;
    const int width = image.width, height = image.height, box = SplashLogoPoints() * image.screen.ratio;
    const Rgb background = image.dark ? style.darkBackground : style.lightBackground;
    files.push_back({JoinPath(folder, image.file), [&logo, width, height, box, background] {
                       return EncodeIconPng(logo.Place(width, height, box, background), logo.Png());
                     }, IconPixels(width, height)});
  }
  if (!options.snippetFile.empty())
    files.push_back({JoinPath(folder, options.snippetFile), [options] { return TextBytes(WebStartupHtml(options)); }});
  return files;
}

}  // namespace velmora
