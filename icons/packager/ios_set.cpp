#include "icons/packager/ios_set.h"

#include <array>
#include <set>


namespace velmora {

namespace {

constexpr std::array<IosIconSlot, 1> kSingleSize = {{{"universal", "1024x1024", 0, 1024}}};

constexpr std::array<IosIconSlot, 18> kAllSizes = {{
    {"iphone", "20x20", 2, 40},
    {"iphone", "20x20", 3, 60},
    {"iphone", "29x29", 2, 58},
    {"iphone", "29x29", 3, 87},
    {"iphone", "40x40", 2, 80},
    {"iphone", "40x40", 3, 120},
    {"iphone", "60x60", 2, 120},
    {"iphone", "60x60", 3, 180},
    {"ipad", "20x20", 1, 20},
    {"ipad", "20x20", 2, 40},
    {"ipad", "29x29", 1, 29},
    {"ipad", "29x29", 2, 58},
    {"ipad", "40x40", 1, 40},
    {"ipad", "40x40", 2, 80},
    {"ipad", "76x76", 1, 76},
    {"ipad", "76x76", 2, 152},
    {"ipad", "83.5x83.5", 2, 167},
    {"ios-marketing", "1024x1024", 1, 1024},
}};

}  // namespace

std::span<const IosIconSlot> IosIconSlots(bool legacy) {
  if (legacy) return kAllSizes;
  return kSingleSize;
}

std::string IosSetFolder(const std::string& folder) { return JoinPath(folder, "AppIcon.appiconset"); }

std::string IosIconFileName(int pixels) { return "AppIcon-" + std::to_string(pixels) + ".png"; }

std::string IosContentsJson(std::span<const IosIconSlot> slots) {
  std::string json = "{\n  \"images\" : [\n";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const IosIconSlot& s = slots[i];
    json += "    {\n";
    json += "      \"filename\" : \"" + IosIconFileName(s.pixels) + "\",\n";
    json += "      \"idiom\" : \"" + std::string(s.idiom) + "\",\n";
    if (s.scale == 0) {
      json += "      \"platform\" : \"ios\",\n";
    } else {
      json += "      \"scale\" : \"" + std::to_string(s.scale) + "x\",\n";
    }
    json += "      \"size\" : \"" + std::string(s.size) + "\"\n";
    json += i + 1 < slots.size() ? "    },\n" : "    }\n";
  }
  json += "  ],\n  \"info\" : {\n    \"author\" : \"velmora\",\n    \"version\" : 1\n  }\n}\n";
  return json;
}

std::vector<PlannedFile> PlanIosSet(IconRenderer& renderer, const std::string& folder, bool legacy,
                                    const IconStyle& style) {
  const std::string setFolder = IosSetFolder(folder);
  const std::span<const IosIconSlot> slots = IosIconSlots(legacy);
  const Rgb background = style.background.value_or(kWhite);
  std::vector<PlannedFile> files;
  std::set<int> done;
  for (const IosIconSlot& slot : slots) {
    if (!done.insert(slot.pixels).second) continue;
    const int n = slot.pixels;
    files.push_back({JoinPath(setFolder, IosIconFileName(n)), [&renderer, style, background, n] {
                       return renderer.IconPng(n, style.paddingPercent, background);
                     }});
  }
  files.push_back({JoinPath(setFolder, "Contents.json"), [slots] {
                     const std::string json = IosContentsJson(slots);
                     return Bytes(json.begin(), json.end());
                   }});
  return files;
}

}  // namespace velmora
