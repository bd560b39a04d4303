// The startup images of a web app added to the home screen of an iPhone or
// iPad: one picture per screen, orientation and appearance, the logo centred
// on the background colour, each exactly the screen's size in pixels, and the
// <link rel="apple-touch-startup-image"> tags that give each to the screens
// its media query matches:
//
//   apple-splash-<w>x<h>.png, apple-splash-<w>x<h>-dark.png
//   apple-startup-images.html   the tags, for a page's <head>
//
// Screens of the same pixel size share their pictures. The compact set has
// only the portrait, light pictures, and tags that leave the colour scheme
// open, so that one picture per screen size serves both appearances.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/packager/icon_renderer.h"
#include "icons/packager/output_files.h"
#include "icons/packager/splash_style.h"

namespace velmora {

// A screen as a media query sees it: CSS width and height in portrait, and
// the device pixel ratio.
struct AppleScreen {
  int width;
  int height;
  int ratio;
};

// The current iPhone and iPad screens, one row per distinct size.
std::span<const AppleScreen> AppleScreens();

struct WebStartupOptions {
  bool compact = false;
  // The screens to make pictures for (a site for phones alone may leave the
  // iPads out); they must outlive the planned files.
  std::span<const AppleScreen> screens = AppleScreens();
  // What each href starts with, before the file's name.
  std::string hrefPrefix = "/";
  // The file the tags are written to, in the folder; empty for none (the
  // tags go into the app's page instead).
  std::string snippetFile = "apple-startup-images.html";
};

// One tag and the picture it names.
struct WebStartupImage {
  AppleScreen screen;
  bool landscape = false;
  bool dark = false;
  int width = 0;  // the picture's size in pixels: the screen's in CSS
  int height = 0; // pixels times its ratio, sides swapped in landscape
  std::string file;
  std::string media;  // the media query of the tag
};

// The tags of the set, in order: per screen, portrait then landscape, light
// then dark.
std::vector<WebStartupImage> WebStartupImages(const WebStartupOptions& options);

// The rel of the tags.
inline constexpr std::string_view kStartupImageRel = "apple-touch-startup-image";

// The <link> tags, in order, and the same one a line.
std::vector<std::string> WebStartupTags(const WebStartupOptions& options);
std::string WebStartupHtml(const WebStartupOptions& options);

// The pictures and the snippet file. Throws ELaunchImageTooLarge before
// planning anything when a picture would exceed kMaxLaunchImageBytes.
std::vector<PlannedFile> PlanWebStartupImages(IconRenderer& logo, const std::string& folder, const SplashStyle& style,
                                              const WebStartupOptions& options = {});

}  // namespace velmora
