// Loading a PNG picture straight from its file, without holding the file.
#pragma once

#include <memory>
#include <string>

#include "graphics/png/image.h"

namespace velmora {

// Reads the file chunk by chunk through a small window and decodes it as
// TPngImage::LoadFromBytes does on the whole content, so a large picture
// costs its pixels and not its file besides. Returns null, having reported
// nothing, when the file cannot be opened, is not a regular file within the
// input size limit, or fails to load in any way: the caller then reads it
// whole by the load rules, which report the failure exactly.
std::unique_ptr<TPngImage> TryLoadPngFile(const std::string& fileName);

}  // namespace velmora
