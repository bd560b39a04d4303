#include "graphics/kinds.h"

#include "graphics/bmp/bitmap.h"
#include "graphics/bmp/dib.h"
#include "graphics/content/decoders.h"
#include "graphics/ico/icon.h"
#include "graphics/metafile/metafile.h"
#if VELMORA_CONTENT_KIND
#include "graphics/content/image.h"
#endif
#include "graphics/png/file.h"
#include "graphics/png/image.h"
#include "graphics/png/signature.h"
#include "graphics/svg/signature.h"
#include "graphics/webp/picture.h"
#include "graphics/webp/signature.h"

namespace velmora {

namespace {

template <typename Kind>
std::unique_ptr<TGraphic> Create() {
  return std::make_unique<Kind>();
}

std::unique_ptr<TGraphic> TryLoadPng(const std::string& fileName) { return TryLoadPngFile(fileName); }

constexpr std::string_view kPngExtensions[] = {"png"};
constexpr std::string_view kBitmapExtensions[] = {"bmp"};
constexpr std::string_view kIconExtensions[] = {"ico"};
constexpr std::span<const std::string_view> kNone;
// WebP files are masters of velmora-cli only, recognised by their content.
constexpr std::string_view kWebPFileExtensions[] = {"webp"};
// A kind left out of the build (see graphics/CMakeLists.txt) keeps its row,
// whose place matters, with no extensions and no factory: the load rules
// never choose it.
#if VELMORA_METAFILE_KIND
constexpr std::string_view kMetafileExtensions[] = {"emf", "wmf"};
constexpr auto kCreateMetafile = Create<TMetafile>;
#else
constexpr std::span<const std::string_view> kMetafileExtensions = kNone;
constexpr std::unique_ptr<TGraphic> (*kCreateMetafile)() = nullptr;
#endif
#if VELMORA_CONTENT_KIND
constexpr std::string_view kContentExtensions[] = {"tif", "tiff"};
constexpr auto kCreateContent = Create<TWICImage>;
constexpr auto kContentTest = TWICImage::RecognisesContent;
#else
constexpr std::span<const std::string_view> kContentExtensions = kNone;
constexpr std::unique_ptr<TGraphic> (*kCreateContent)() = nullptr;
constexpr bool (*kContentTest)(std::span<const std::uint8_t>) = nullptr;
#endif

constexpr PictureKindInfo kKinds[] = {
    {PictureKind::Png, "png", kPngExtensions, kNone, StartsWithPngSignature, Create<TPngImage>, TryLoadPng, true,
     {.invalidText = {}, .readErrorWhenShort = false}},
    {PictureKind::Bitmap, "bmp", kBitmapExtensions, kNone, StartsAsBitmapFile, Create<TBitmap>, nullptr, true,
     {.invalidText = kBitmapNotValid, .readErrorWhenShort = true}},
    {PictureKind::Icon, "ico", kIconExtensions, kNone, StartsAsIconFile, Create<TIcon>, nullptr, true,
     {.invalidText = kIconNotValid, .readErrorWhenShort = true}},
    {PictureKind::Metafile, "metafile", kMetafileExtensions, kNone, nullptr, kCreateMetafile, nullptr, false,
     {.invalidText = kMetafileNotValid, .readErrorWhenShort = false}},
    // TIFF, JPEG and GIF content (on Windows, whatever the imaging component
    // has a decoder for); PNG, bitmap and icon content go to the rows above.
    {PictureKind::Wic, "content", kContentExtensions, kNone, kContentTest, kCreateContent, nullptr, true,
     {.invalidText = wic::kInvalidStreamFormat, .readErrorWhenShort = false}},
    // No window extensions, as a kind left out of the build: the window
    // never chooses it.
    {PictureKind::WebP, "webp", kNone, kWebPFileExtensions, LooksLikeWebP, Create<TWebPPicture>, nullptr, true,
     {.invalidText = kWebPNotValid, .invalidTextStartsOnly = true, .readErrorWhenShort = false}},
};

constexpr std::string_view kSvgExtensions[] = {"svg", "svgz"};
constexpr DrawingKindInfo kSvgDrawing{kSvgExtensions, LooksLikeSvg};

constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  return true;
}
static_assert(RowsInKindOrder(), "the rows follow the order of PictureKind");

}  // namespace

std::span<const PictureKindInfo> PictureKinds() { return kKinds; }

const PictureKindInfo& KindInfo(PictureKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

const PictureKindInfo* KindNamed(std::string_view name) {
  for (const PictureKindInfo& info : kKinds)
    if (info.name == name) return &info;
  return nullptr;
}

const PictureKindInfo* KindOfContent(std::span<const std::uint8_t> content) {
  for (const PictureKindInfo& info : kKinds)
    if (info.contentTest && info.contentTest(content)) return &info;
  return nullptr;
}

const DrawingKindInfo& SvgDrawingKind() { return kSvgDrawing; }

}  // namespace velmora
