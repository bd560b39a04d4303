// Icon set generation: one n x n PNG file per edge length, in order, each the
// picture drawn over white, written as SourceFolder + "NxN.png".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/graphic.h"
#include "graphics/surface.h"

namespace velmora {

// Where generation reports its progress.
struct GenerationSink {
  // Called with the log line "n*n" before size n is drawn.
  std::function<void(std::string_view line)> log;
  // Called with the file name after the file for a size has been written.
  std::function<void(const std::string& fileName)> written;
};

// The output file name for edge length n.
std::string IconFileName(std::string_view sourceFolder, int n);

// Writes the icon set. For each edge length in order: log line, a new white
// n x n surface in `work`, the picture drawn into it, the file written. Stops
// at the first failure by throwing it; files written before stay. After the
// run `work` holds the surface of the last size drawn.
void GenerateIconSet(const TGraphic& picture, std::string_view sourceFolder, std::span<const int> sizes,
                     TSurface& work, const GenerationSink& sink = {});

}  // namespace velmora
