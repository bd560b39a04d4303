#include "icons/packager/master_file.h"

#include <algorithm>
#include <exception>

#include "graphics/content/image.h"
#include "graphics/core/ascii.h"
#include "graphics/core/errors.h"
#include "graphics/kinds.h"
#include "graphics/picture.h"
#include "icons/packager/svg_source.h"

namespace velmora {

MasterFile::MasterFile() = default;
MasterFile::~MasterFile() = default;
MasterFile::MasterFile(MasterFile&&) noexcept = default;
MasterFile& MasterFile::operator=(MasterFile&&) noexcept = default;

PictureSource& MasterFile::Source() {
  if (svg) return *svg;
  return *graphicSource;
}

MasterFile LoadMaster(const std::string& fileName, ResampleFilter filter) {
  MasterFile master;
  const std::string extension = AsciiLower(ExtensionOf(fileName));
  const std::optional<PictureKind> named = KindForExtension(extension);
  std::exception_ptr failure;
  if (named) {
    try {
      master.graphic = LoadPicture(fileName);
    } catch (const EPictureTooLarge&) {
      throw;
    } catch (const EInvalidGraphic&) {
      failure = std::current_exception();
    }
  }
  if (!master.graphic) {
    std::vector<std::uint8_t> content = ReadPictureFile(fileName);
    const PictureKindInfo* kind = KindOfContent(content);
    // Content the named kind reads is that kind's, and its failure stands:
    // the content kind has read whatever content it recognises.
    const bool namedKindRead =
        named && kind &&
        (kind->kind == *named || (*named == PictureKind::Wic && TWICImage::RecognisesContent(content)));
    const DrawingKindInfo& drawing = SvgDrawingKind();
    if (kind && !namedKindRead) {
      master.graphic = LoadPictureContent(kind->kind, content);
    } else if (!kind && (drawing.contentTest(content) ||
                         std::ranges::find(drawing.extensions, extension) != drawing.extensions.end())) {
      // A drawing by its content, or named as one: then the renderer says
      // what is wrong with it.
      master.svg = std::make_unique<SvgSource>(content, fileName);
      master.svgContent = std::move(content);
    } else {
      if (failure) std::rethrow_exception(failure);
      throw EInvalidGraphic("Unknown picture file extension (." + ExtensionOf(fileName) + ")");
    }
  }
  if (master.graphic) master.graphicSource = std::make_unique<GraphicSource>(*master.graphic, filter);
  return master;
}

}  // namespace velmora
