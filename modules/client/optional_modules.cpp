#include "modules/client/optional_modules.h"

#include "platform/module.h"

namespace velmora {

namespace {

// The libraries each module is linked with, and their Debian packages.
constexpr platform::ModuleLibrary kSvgLibraries[] = {
    {"librsvg-2.so.2", "librsvg2-2"},
    {"libcairo.so.2", "libcairo2"},
    {"libgobject-2.0.so.0", "libglib2.0-0"},
    {"libglib-2.0.so.0", "libglib2.0-0"},
};
constexpr platform::ModuleLibrary kWebpLibraries[] = {
    {"libwebp.so.7", "libwebp7"},
    {"libwebpdemux.so.2", "libwebpdemux2"},
};
constexpr platform::ModuleLibrary kFontLibraries[] = {
    {"libfreetype.so.6", "libfreetype6"},
    {"libfontconfig.so.1", "libfontconfig1"},
};

template <class Table>
struct Opened {
  const Table* table = nullptr;
  std::string error;
};

template <class Table>
Opened<Table> Open(const platform::ModuleInfo& info) {
  Opened<Table> opened;
  void* entry = platform::OpenModuleEntry(info, opened.error);
  if (!entry) return opened;
  const Table* table = reinterpret_cast<const Table* (*)()>(entry)();
  if (table && table->abiVersion == VELMORA_MODULE_ABI_VERSION)
    opened.table = table;
  else
    opened.error = std::string(info.feature) + " support cannot be loaded: " + platform::ModuleFolder() + "/" +
                   info.fileName + " belongs to another version of velmora";
  return opened;
}

template <class Table>
const Table* Use(const Opened<Table>& opened, std::string& error) {
  if (!opened.table) error = opened.error;
  return opened.table;
}

}  // namespace

const VelmoraSvgModule* SvgModule(std::string& error) {
  static const Opened<VelmoraSvgModule> opened =
      Open<VelmoraSvgModule>({"SVG", "velmora-svg.so", VELMORA_SVG_MODULE_ENTRY, kSvgLibraries});
  return Use(opened, error);
}

const VelmoraWebpModule* WebpModule(std::string& error) {
  static const Opened<VelmoraWebpModule> opened =
      Open<VelmoraWebpModule>({"WebP", "velmora-webp.so", VELMORA_WEBP_MODULE_ENTRY, kWebpLibraries});
  return Use(opened, error);
}

const VelmoraFontsModule* FontsModule(std::string& error) {
  static const Opened<VelmoraFontsModule> opened =
      Open<VelmoraFontsModule>({"Text", "velmora-fonts.so", VELMORA_FONTS_MODULE_ENTRY, kFontLibraries});
  return Use(opened, error);
}

}  // namespace velmora
