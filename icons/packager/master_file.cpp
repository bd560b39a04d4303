#include "icons/packager/master_file.h"

#include <exception>

#include "graphics/content/image.h"
#include "graphics/core/ascii.h"
#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "icons/packager/svg_source.h"
#include "icons/packager/webp_picture.h"

namespace velmora {

MasterFile::MasterFile() = default;
MasterFile::~MasterFile() = default;
MasterFile::MasterFile(MasterFile&&) noexcept = default;
MasterFile& MasterFile::operator=(MasterFile&&) noexcept = default;

PictureSource& MasterFile::Source() {
  if (svg) return *svg;
  return *graphicSource;
}

namespace {

enum class Content { Unknown, Kind, WebP, Svg };

// What the content is, and for a picture kind of the registry, which one.
Content Recognise(std::span<const std::uint8_t> content, PictureKind& kind) {
  if (TWICImage::RecognisesContent(content)) {
    // PNG, bitmap and icon content by their own kinds' readers (as a file
    // with their extension reads); TIFF, JPEG and GIF by the content kind.
    kind = PictureKind::Wic;
    for (const PictureKindInfo& info : PictureKinds())
      if (info.contentTest && info.contentTest(content)) {
        kind = info.kind;
        break;
      }
    return Content::Kind;
  }
  if (LooksLikeWebP(content)) return Content::WebP;
  if (LooksLikeSvg(content)) return Content::Svg;
  return Content::Unknown;
}

}  // namespace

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
    PictureKind kind = PictureKind::Wic;
    Content found = Recognise(content, kind);
    // Content the named kind reads is that kind's, and its failure stands.
    if (named && found == Content::Kind && (kind == *named || *named == PictureKind::Wic)) found = Content::Unknown;
    switch (found) {
      case Content::Kind: master.graphic = LoadPictureContent(kind, content); break;
      case Content::WebP:
        master.graphic = std::make_unique<TWebPPicture>();
        master.graphic->LoadFromBytes(content);
        break;
      case Content::Svg:
        master.svg = std::make_unique<SvgSource>(content, fileName);
        master.svgContent = std::move(content);
        break;
      case Content::Unknown:
        if (extension == "svg" || extension == "svgz") {
          // Named as a drawing: librsvg says what is wrong with it.
          master.svg = std::make_unique<SvgSource>(content, fileName);
          master.svgContent = std::move(content);
          break;
        }
        if (failure) std::rethrow_exception(failure);
        throw EInvalidGraphic("Unknown picture file extension (." + ExtensionOf(fileName) + ")");
    }
  }
  if (master.graphic) master.graphicSource = std::make_unique<GraphicSource>(*master.graphic, filter);
  return master;
}

}  // namespace velmora
