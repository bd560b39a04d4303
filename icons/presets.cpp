#include "icons/presets.h"

namespace velmora {

std::span<const int> PresetSizes(Preset preset) {
  switch (preset) {
    case Preset::Windows: return WindowsSizes;
    case Preset::Osx: return OsxSizes;
    case Preset::Android: return AndroidSizes;
    case Preset::IPhone: return IPhoneSizes;
    case Preset::IPad: return IPadSizes;
  }
  return {};
}

std::string_view PresetName(Preset preset) {
  switch (preset) {
    case Preset::Windows: return "windows";
    case Preset::Osx: return "osx";
    case Preset::Android: return "android";
    case Preset::IPhone: return "iphone";
    case Preset::IPad: return "ipad";
  }
  return {};
}

std::optional<Preset> PresetByName(std::string_view name) {
  for (Preset p : kAllPresets)
    if (PresetName(p) == name) return p;
  return std::nullopt;
}

}  // namespace velmora
