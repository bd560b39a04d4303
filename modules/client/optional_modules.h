// The modules the programs load on first use (platform/module.h): SVG
// through librsvg, WebP through libwebp, and the metafile renderer's text
// engine through FreeType and fontconfig. Each is opened once per process;
// a module that cannot be opened stays unopened, and every use fails with
// the same text. The library of this client (velmora_module_client) makes
// every program that links it build the modules too.
#pragma once

#include <string>

#include "modules/module_abi.h"

namespace velmora {

// The module's table, or null with `error` saying what cannot be loaded and
// which package brings it.
const VelmoraSvgModule* SvgModule(std::string& error);
const VelmoraWebpModule* WebpModule(std::string& error);
const VelmoraFontsModule* FontsModule(std::string& error);

}  // namespace velmora
