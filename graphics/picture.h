// The load rules: the picture kind is chosen from the file name's extension
// alone, then the whole file is read by that kind's reader.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/core/graphic.h"
#include "graphics/kinds.h"

namespace velmora {

// The part of the name after its last ".", unless a path separator follows
// that "." (then the name has none: empty). The separator is "/" on Linux; on
// Windows a backslash or a colon.
std::string ExtensionOf(std::string_view fileName);

// The kind whose row in the registry lists the extension, matched without
// regard to letter case.
std::optional<PictureKind> KindForExtension(std::string_view extension);

// A new, empty picture object of a kind.
std::unique_ptr<TGraphic> NewGraphic(PictureKind kind);

// Loads a picture by the load rules. Throws EInvalidGraphic "Unknown picture
// file extension (.%s)" without touching the file, EFOpenError "Cannot open
// file "%s". %s" with the full path, or the reader's failure.
std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName);

// The whole content of a picture file. Throws EFOpenError "Cannot open file
// "%s". %s" with the full path, or for a file above the input size limit.
std::vector<std::uint8_t> ReadPictureFile(const std::string& fileName);

// A picture of the kind read from the whole content of a file; the reader's
// failure, or EPictureTooLarge when memory runs out.
std::unique_ptr<TGraphic> LoadPictureContent(PictureKind kind, std::span<const std::uint8_t> content);

// The folder part of a file name: the name cut after its last separator
// (kept), empty when it has none. Two rules, which differ on Windows alone:
//
// The window's rule, for the folder a dropped picture's icons go to: the
// separators of ExtensionOf, so on Windows a forward slash does not end the
// folder part ("C:/Icons/app.png" gives "C:").
std::string WindowFolderOf(std::string_view fileName);
// The system's rule, for velmora-cli's files beside a master: every
// separator the system takes when it opens a file (platform::
// FolderPartLength), so on Windows "C:/Icons/app.png" gives "C:/Icons/".
std::string SystemFolderOf(std::string_view fileName);

}  // namespace velmora
