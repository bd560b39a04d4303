#include "graphics/picture.h"

#include <algorithm>
#include <new>
#include <vector>

#include "graphics/bmp/bitmap.h"
#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/ico/icon.h"
#include "graphics/metafile/metafile.h"
#include "graphics/png/file.h"
#include "graphics/png/image.h"
#include "graphics/content/image.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

// On this platform "/" is the only path separator: a backslash or a colon is
// an ordinary character of a file name, so it neither ends the folder part
// nor hides an extension.
constexpr char kSeparator = '/';

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

}  // namespace

std::string ExtensionOf(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (fileName.find(kSeparator, dot) != std::string_view::npos) return {};
  return std::string(fileName.substr(dot + 1));
}

std::optional<PictureKind> KindForExtension(std::string_view extension) {
  const std::string ext = Lower(extension);
  if (ext == "png") return PictureKind::Png;
  if (ext == "bmp") return PictureKind::Bitmap;
  if (ext == "ico") return PictureKind::Icon;
  if (ext == "emf" || ext == "wmf") return PictureKind::Metafile;
  if (ext == "tif" || ext == "tiff") return PictureKind::Wic;
  return std::nullopt;
}

std::unique_ptr<TGraphic> NewGraphic(PictureKind kind) {
  switch (kind) {
    case PictureKind::Png: return std::make_unique<TPngImage>();
    case PictureKind::Bitmap: return std::make_unique<TBitmap>();
    case PictureKind::Icon: return std::make_unique<TIcon>();
    case PictureKind::Metafile: return std::make_unique<TMetafile>();
    case PictureKind::Wic: return std::make_unique<TWICImage>();
  }
  return nullptr;
}

std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  const std::optional<PictureKind> kind = KindForExtension(extension);
  if (!kind) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");

  // A PNG is first read chunk by chunk from the file, so the whole file is
  // never held beside the decoded pixels; anything unexpected falls back to
  // the whole-file reading below, which reports failures exactly.
  if (*kind == PictureKind::Png) {
    if (auto png = TryLoadPngFile(fileName)) return png;
  }
  std::vector<std::uint8_t> content;
  if (const int error = platform::ReadWholeFile(fileName, kMaxInputFileBytes, content); error != 0) {
    throw EFOpenError("Cannot open file \"" + platform::FullPath(fileName) + "\". " +
                      platform::SystemErrorText(error));
  }
  std::unique_ptr<TGraphic> graphic = NewGraphic(*kind);
  try {
    graphic->LoadFromBytes(content);
  } catch (const std::bad_alloc&) {
    throw EPictureTooLarge("There is not enough memory to load this picture");
  }
  return graphic;
}

std::string FolderOf(std::string_view fileName) {
  const std::size_t slash = fileName.rfind(kSeparator);
  if (slash == std::string_view::npos) return {};
  return std::string(fileName.substr(0, slash + 1));
}

}  // namespace velmora
