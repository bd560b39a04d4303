#include "graphics/metafile/raster/text.h"

#include <string>

#include "modules/client/optional_modules.h"

namespace velmora::raster {

FontEngine* FontEngine::Get() {
  // The engine lives in the fonts module, so that FreeType and fontconfig
  // are loaded only by a process that draws text; opened and started once,
  // the first time text is drawn.
  static FontEngine* const engine = [] {
    std::string unavailable;
    const VelmoraFontsModule* fonts = FontsModule(unavailable);
    return fonts ? static_cast<FontEngine*>(fonts->engine()) : nullptr;
  }();
  return engine;
}

}  // namespace velmora::raster
