// The texts a packager option's value is written as, read the same way on
// the command line and in a project file: the filter, the padding, a
// colour, the .icns's shape and an Android resource's name. Each caller
// words its own message around the rule text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "graphics/core/surface.h"
#include "icons/packager/resample.h"

namespace velmora {

// A filter's name ("nearest", "box", "lanczos"), and the filter of a name.
std::string_view FilterName(ResampleFilter filter);
std::optional<ResampleFilter> FilterByName(std::string_view name);

// "12", "12.5" or "12%": a percentage from 0 to under kMaxPaddingPercent.
std::optional<double> PaddingFromText(std::string_view text);
inline constexpr std::string_view kPaddingRule = "a percentage from 0 to under 50";

// "#RRGGBB", "RRGGBB", "#RGB", "white" or "black" (any case, spaces around
// allowed).
std::optional<Rgb> ColourFromText(std::string_view text);
inline constexpr std::string_view kColourRule = "a colour (#RRGGBB, #RGB, white, black)";

// A colour, or "none" for a transparent background: the outer optional is
// empty when the text is neither.
std::optional<std::optional<Rgb>> BackgroundFromText(std::string_view text);
inline constexpr std::string_view kBackgroundRule = "a colour (#RRGGBB, #RGB, white, black) or none";

// The shapes of an .icns's icons: "full" (the picture fills the square) or
// "macos" (on the macOS icon grid); whether a shape's name means the grid.
inline constexpr std::pair<std::string_view, bool> kIcnsShapes[] = {{"full", false}, {"macos", true}};
std::optional<bool> IcnsOnGridByName(std::string_view name);
inline constexpr std::string_view kIcnsShapeRule = "full or macos";

// What is wrong with NAME as the name of an Android file resource (the
// notification icons' drawable-*/NAME.png), empty when nothing: the
// resource compiler takes file names of lowercase letters, digits and
// underscores, and the name becomes a Java field of R.drawable, so it
// starts with a letter.
std::string AndroidResourceNameProblem(std::string_view name);

// "#RRGGBB" in upper case, as Android resources and the project file's
// starter write colours.
std::string ColourText(Rgb colour);

}  // namespace velmora
