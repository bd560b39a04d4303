#include "icons/packager/splash_style.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "icons/packager/icon_renderer.h"
#include "icons/packager/icon_shapes.h"

namespace velmora {

int SplashLogoEdge(int iconPixels, bool withIconBackground) {
  const double circle = withIconBackground
                            ? static_cast<double>(kSplashIconBackgroundCircleDp) / kSplashIconWithBackgroundDp
                            : static_cast<double>(kSplashIconCircleDp) / kSplashIconDp;
  return SafeCircleEdge(iconPixels, circle);
}

int SplashLogoPoints() { return SplashLogoEdge(kSplashIconDp, false); }

FittedSize FitInside(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) pictureWidth = pictureHeight = 1;
  const double scale = std::min(static_cast<double>(boxWidth) / pictureWidth, static_cast<double>(boxHeight) / pictureHeight);
  const auto side = [scale](int length, int box) {
    return static_cast<int>(std::clamp(std::lround(length * scale), 1L, static_cast<long>(std::max(1, box))));
  };
  return {side(pictureWidth, boxWidth), side(pictureHeight, boxHeight)};
}

RgbaImage PlaceBrand(GraphicSource& brand, int boxWidth, int boxHeight) {
  const FittedSize fitted = FitInside(brand.PictureWidth(), brand.PictureHeight(), boxWidth, boxHeight);
  return CentreOn(brand.Render(fitted.width, fitted.height), boxWidth, boxHeight, std::nullopt);
}

void CheckLaunchImageSize(std::string_view path, long long width, long long height) {
  constexpr long long kMaxPixels = kMaxLaunchImageBytes / 4;
  if (width <= 0 || height <= 0 || width <= kMaxPixels / height) return;
  throw ELaunchImageTooLarge("The launch image \"" + std::string(path) + "\" of " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels takes more than " + std::to_string(kMaxLaunchImageBytes) +
                             " bytes decoded (4 per pixel); iOS shows no launch image that large.");
}

}  // namespace velmora
