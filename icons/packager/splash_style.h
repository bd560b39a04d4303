// What the splash screens of every platform share: the pictures and colours
// they are made of, the size of the logo on them, and fitting a wide brand
// picture into its box.
//
// The platforms' own files are planned by PlanAndroidSplash
// (android_splash.h), PlanIosSplash (ios_splash.h) and PlanWebStartupImages
// (web_splash.h). The logo is an IconRenderer, as for the icon sets, so that
// a run that makes both draws each size of the picture once.
#pragma once

#include <optional>
#include <string_view>

#include "graphics/core/errors.h"
#include "graphics/core/rgba_image.h"
#include "graphics/core/surface.h"
#include "icons/packager/picture_source.h"

namespace velmora {

struct SplashStyle {
  // The screen's colour in the light appearance and in the dark one (Android's
  // night mode, iOS's dark appearance, the web's prefers-color-scheme: dark).
  Rgb lightBackground = kWhite;
  Rgb darkBackground{0, 0, 0};
  // Android 12 and later only: the colour of the circle the system draws
  // behind the logo. Given, the logo follows the rules of an icon with a
  // background (smaller, inside that circle), and the bitmaps of older
  // Androids show the same circle; none, the logo stands on the screen's
  // colour.
  std::optional<Rgb> iconBackground;
  // A wide picture such as a wordmark, shown where the platform has a place
  // for one (Android 12's branding image at the foot of the screen); it keeps
  // its aspect ratio, fitted inside its box and centred, transparent around
  // it. None: no brand. It must outlive the planned files.
  GraphicSource* brand = nullptr;
};

// Android 12's splash screen dimensions (Android developers, "Splash
// screens", the icon and branded image sizes): the icon drawable is
// 288 x 288 dp with its content inside the centred 192 dp circle, or, with an
// icon background, 240 x 240 dp inside the 160 dp circle; the branding image
// is 200 x 80 dp.
inline constexpr int kSplashIconDp = 288;
inline constexpr int kSplashIconCircleDp = 192;
inline constexpr int kSplashIconWithBackgroundDp = 240;
inline constexpr int kSplashIconBackgroundCircleDp = 160;
inline constexpr int kSplashBrandWidthDp = 200;
inline constexpr int kSplashBrandHeightDp = 80;

// The logo's edge on an Android 12 splash icon of `iconPixels` (the 288 or,
// with an icon background, the 240 dp drawable at some density): the
// square that fits inside the icon's circle, transparent around it.
int SplashLogoEdge(int iconPixels, bool withIconBackground);

// The logo's edge in iOS points and CSS pixels: as large as Android 12 shows
// it without an icon background (135, the square in the 192 dp circle), since
// a point, a CSS pixel and a dp are each about 1/160 inch.
int SplashLogoPoints();

// The largest width x height of a picture of pictureWidth x pictureHeight
// that fits inside boxWidth x boxHeight at the same aspect ratio (each side
// rounded, at least 1). A picture without a size counts as square.
struct FittedSize {
  int width = 0;
  int height = 0;
};
FittedSize FitInside(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

// The brand picture fitted into a transparent boxWidth x boxHeight picture.
RgbaImage PlaceBrand(GraphicSource& brand, int boxWidth, int boxHeight);

// iOS 14 and later show no launch image that takes more than 25,000,000
// bytes decoded (width x height x 4 bytes per pixel); the screen stays
// blank. The iOS launch images and the web's startup images are checked
// against it before anything is written.
inline constexpr long long kMaxLaunchImageBytes = 25'000'000;

// A launch image too large for iOS to show.
class ELaunchImageTooLarge : public Exception {
 public:
  using Exception::Exception;
};

// Throws ELaunchImageTooLarge, naming the file, when a width x height
// launch image exceeds kMaxLaunchImageBytes decoded.
void CheckLaunchImageSize(std::string_view path, long long width, long long height);

}  // namespace velmora
