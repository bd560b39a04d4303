// The five built-in size presets: ordered edge lengths in pixels, the name
// the command line knows each by, and the label the window shows for it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::array<int, 4> WindowsSizes = {16, 32, 48, 256};
inline constexpr std::array<int, 6> OsxSizes = {16, 32, 128, 256, 512, 1024};
inline constexpr std::array<int, 5> AndroidSizes = {36, 48, 72, 96, 144};
inline constexpr std::array<int, 10> IPhoneSizes = {29, 40, 57, 58, 60, 80, 87, 114, 120, 180};
inline constexpr std::array<int, 10> IPadSizes = {29, 40, 50, 58, 72, 76, 80, 100, 144, 152};

// The presets in the order of the window's radio buttons.
enum class Preset { Windows, Osx, Android, IPhone, IPad };
inline constexpr std::array<Preset, 5> kAllPresets = {Preset::Windows, Preset::Osx, Preset::Android,
                                                      Preset::IPhone, Preset::IPad};

std::span<const int> PresetSizes(Preset preset);

// The preset's command-line name: windows, osx, android, iphone, ipad.
std::string_view PresetName(Preset preset);
std::optional<Preset> PresetByName(std::string_view name);

// The preset's label on the window: its platform and its sizes, for example
// "OS X: 16, 32, 128, 256, 512, 1024 px" (UTF-8).
std::string PresetLabel(Preset preset);

// The sizes joined by `separator`: "16 32 48 256" with " ".
std::string JoinedSizes(Preset preset, std::string_view separator);

}  // namespace velmora
