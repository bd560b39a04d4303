#include "graphics/metafile/raster/text.h"

#include <string>

#include "modules/module_abi.h"
#include "platform/module.h"

namespace velmora::raster {

namespace {

// The libraries the fonts module is linked with, and their Debian packages.
constexpr platform::ModuleLibrary kFontLibraries[] = {
    {"libfreetype.so.6", "libfreetype6"},
    {"libfontconfig.so.1", "libfontconfig1"},
};

FontEngine* OpenEngine() {
  std::string unavailable;
  void* entry = platform::OpenModuleEntry(
      {"Text", "velmora-fonts.so", VELMORA_FONTS_MODULE_ENTRY, kFontLibraries}, unavailable);
  if (!entry) return nullptr;
  const auto* module = reinterpret_cast<const VelmoraFontsModule* (*)()>(entry)();
  if (!module || module->abiVersion != VELMORA_MODULE_ABI_VERSION) return nullptr;
  return static_cast<FontEngine*>(module->engine());
}

}  // namespace

FontEngine* FontEngine::Get() {
  // The engine lives in the fonts module, so that FreeType and fontconfig
  // are loaded only by a process that draws text; opened and started once,
  // the first time text is drawn.
  static FontEngine* const engine = OpenEngine();
  return engine;
}

}  // namespace velmora::raster
