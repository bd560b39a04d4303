#include "icons/packager/apple_icon.h"

#include <cstdio>

#include "icons/packager/json_text.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

constexpr std::string_view kExtension = ".icon";

// A colour as the document writes it: "srgb:" and the red, green, blue and
// alpha components from 0 to 1 in five decimals ("srgb:1.00000,0.50196,...").
std::string DocumentColour(Rgb colour) {
  char text[64];
  std::snprintf(text, sizeof text, "srgb:%.5f,%.5f,%.5f,1.00000", colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  return text;
}

// An appearance's entry of a "-specializations" list: the default one has no
// "appearance" member.
Json Specialization(std::string_view appearance, Json value) {
  std::vector<JsonMember> members;
  if (!appearance.empty()) members.push_back({"appearance", Json::String(appearance)});
  members.push_back({"value", std::move(value)});
  return Json::Object(std::move(members));
}

}  // namespace

bool IsAppleIconName(std::string_view folder) {
  // A folder given with separators after it names the same folder.
  while (!folder.empty() && platform::FolderPartLength(folder) == folder.size()) folder.remove_suffix(1);
  const std::string_view name = folder.substr(platform::FolderPartLength(folder));
  return name.size() > kExtension.size() && name.ends_with(kExtension);
}

bool IsAppleIconLayer(std::string_view path) {
  const std::size_t name = platform::FolderPartLength(path);
  if (path.substr(name) != kAppleIconLayer) return false;
  std::string_view assets = path.substr(0, name);
  while (!assets.empty() && platform::FolderPartLength(assets) == assets.size()) assets.remove_suffix(1);
  const std::size_t folder = platform::FolderPartLength(assets);
  return assets.substr(folder) == "Assets" && IsAppleIconName(assets.substr(0, folder));
}

std::string AppleIconAssetsFolder(const std::string& folder) { return JoinPath(folder, "Assets"); }

std::string AppleIconJson(std::optional<Rgb> fill, bool ownDark, bool ownTinted) {
  std::vector<JsonMember> document;
  if (fill) {
    document.push_back({"fill", Json::Object({{"solid", Json::String(DocumentColour(*fill))}})});
  } else {
    document.push_back({"fill-specializations", Json::Array({Specialization("", Json::String("system-light")),
                                                             Specialization("dark", Json::String("system-dark"))})});
  }
  std::vector<JsonMember> layer;
  if (ownDark || ownTinted) {
    std::vector<Json> images = {Specialization("", Json::String(kAppleIconLayer))};
    if (ownDark) images.push_back(Specialization("dark", Json::String(kAppleIconDarkLayer)));
    if (ownTinted) images.push_back(Specialization("tinted", Json::String(kAppleIconTintedLayer)));
    layer.push_back({"image-name-specializations", Json::Array(std::move(images))});
  } else {
    layer.push_back({"image-name", Json::String(kAppleIconLayer)});
  }
  layer.push_back({"name", Json::String("foreground")});
  // The shadow and translucency Apple's tool gives a new group.
  const Json group = Json::Object({
      {"layers", Json::Array({Json::Object(std::move(layer))})},
      {"shadow", Json::Object({{"kind", Json::String("neutral")}, {"opacity", Json::NumberText("0.5")}})},
      {"translucency", Json::Object({{"enabled", Json::Literal("true")}, {"value", Json::NumberText("0.5")}})},
  });
  document.push_back({"groups", Json::Array({group})});
  document.push_back({"supported-platforms", Json::Object({{"squares", Json::String("shared")}})});
  return WriteJson(Json::Object(std::move(document)));
}

std::vector<PlannedFile> PlanAppleIcon(IconRenderer& renderer, const std::string& folder, const IconStyle& style,
                                       IosAppearancePictures own) {
  const std::string assets = AppleIconAssetsFolder(folder);
  const double padding = style.paddingPercent;
  constexpr int n = kAppleIconCanvas;
  const auto layer = [&](IconRenderer& picture, std::string_view name) {
    return PlannedFile{JoinPath(assets, std::string(name)),
                       [&picture, padding] { return picture.IconPng(n, padding, std::nullopt); }, IconPixels(n)};
  };
  std::vector<PlannedFile> files = {layer(renderer, kAppleIconLayer)};
  if (own.dark) files.push_back(layer(*own.dark, kAppleIconDarkLayer));
  if (own.tinted) files.push_back(layer(*own.tinted, kAppleIconTintedLayer));
  files.push_back({JoinPath(folder, "icon.json"),
                   [fill = style.background, dark = own.dark != nullptr, tinted = own.tinted != nullptr] {
                     return TextBytes(AppleIconJson(fill, dark, tinted));
                   }});
  return files;
}

}  // namespace velmora
