#include "graphics/picture.h"

#include <algorithm>
#include <new>
#include <vector>

#include "graphics/core/ascii.h"
#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

#ifdef _WIN32
// Windows names: the folder part ends at the last backslash or at a drive's
// colon ("C:app.png" is app.png in drive C's current folder). The forward
// slash, which the system also takes as a separator when it opens a file,
// neither ends the folder part nor hides an extension: "C:/Icons/app.png"
// has the folder part "C:".
constexpr std::string_view kSeparators = "\\:";
#else
// On Linux "/" is the only path separator: a backslash or a colon is
// an ordinary character of a file name, so it neither ends the folder part
// nor hides an extension.
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

std::string ExtensionOf(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (fileName.find_first_of(kSeparators, dot) != std::string_view::npos) return {};
  return std::string(fileName.substr(dot + 1));
}

std::optional<PictureKind> KindForExtension(std::string_view extension) {
  const std::string ext = AsciiLower(extension);
  for (const PictureKindInfo& info : PictureKinds())
    if (std::find(info.extensions.begin(), info.extensions.end(), ext) != info.extensions.end()) return info.kind;
  return std::nullopt;
}

std::unique_ptr<TGraphic> NewGraphic(PictureKind kind) { return KindInfo(kind).create(); }

std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  const std::optional<PictureKind> kind = KindForExtension(extension);
  if (!kind) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  const PictureKindInfo& info = KindInfo(*kind);

  // A kind that can read straight from the file (PNG, chunk by chunk) does
  // so first, so the whole file is never held beside the decoded pixels;
  // anything unexpected falls back to the whole-file reading below, which
  // reports failures exactly.
  if (info.tryLoadFile) {
    if (auto picture = info.tryLoadFile(fileName)) return picture;
  }
  return LoadPictureContent(*kind, ReadPictureFile(fileName));
}

std::vector<std::uint8_t> ReadPictureFile(const std::string& fileName) {
  std::vector<std::uint8_t> content;
  if (const int error = platform::ReadWholeFile(fileName, kMaxInputFileBytes, content); error != 0) {
    throw EFOpenError("Cannot open file \"" + platform::FullPath(fileName) + "\". " +
                      platform::SystemErrorText(error));
  }
  return content;
}

std::unique_ptr<TGraphic> LoadPictureContent(PictureKind kind, std::span<const std::uint8_t> content) {
  std::unique_ptr<TGraphic> graphic = KindInfo(kind).create();
  try {
    graphic->LoadFromBytes(content);
  } catch (const std::bad_alloc&) {
    throw EPictureTooLarge("There is not enough memory to load this picture");
  }
  return graphic;
}

std::string WindowFolderOf(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of(kSeparators);
  if (slash == std::string_view::npos) return {};
  return std::string(fileName.substr(0, slash + 1));
}

std::string SystemFolderOf(std::string_view fileName) {
  return std::string(fileName.substr(0, platform::FolderPartLength(fileName)));
}

}  // namespace velmora
