#include "icons/packager/android_notification.h"

#include "icons/packager/png_rgba_writer.h"

namespace velmora {

namespace {

std::string DrawableFolder(const std::string& resFolder, std::string_view density) {
  return JoinPath(resFolder, "drawable-" + std::string(density));
}

}  // namespace

std::vector<std::string> AndroidNotificationFolders(const std::string& resFolder) {
  std::vector<std::string> folders;
  for (const AndroidDensity& d : kAndroidDensities) folders.push_back(DrawableFolder(resFolder, d.name));
  return folders;
}

std::vector<PlannedFile> PlanAndroidNotification(IconRenderer& shape, const std::string& resFolder,
                                                 const std::string& name, const IconStyle& style) {
  std::vector<PlannedFile> files;
  for (const AndroidDensity& d : kAndroidDensities) {
    const int n = DpToPixels(kNotificationIconDp, d);
    const int box = PaddedEdge(DpToPixels(kNotificationContentDp, d), style.paddingPercent);
    files.push_back({JoinPath(DrawableFolder(resFolder, d.name), name + ".png"), [&shape, n, box] {
                       const bool opaque = IsOpaque(shape.Picture(box));
                       return EncodePngWithAlpha(MonochromeLayer(shape.Place(n, box, std::nullopt), opaque), shape.Png());
                     }, IconPixels(n)});
  }
  return files;
}

}  // namespace velmora
