// Icon set generation: one n x n PNG file per edge length, in order, each the
// picture drawn over white, written as the output folder + "NxN.png".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/core/graphic.h"
#include "graphics/core/surface.h"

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

// How generation runs; the files, log lines and failures do not depend on it.
struct GenerationOptions {
  // 1: everything on the calling thread. 2 or more: the largest size, when
  // it is at least 256 x 256, is drawn first and encoded on a second thread
  // while the other sizes are drawn, encoded and written in order. Using
  // more does not pay, since one picture is drawn and written in order.
  // 0: PictureThreads(), the program's setting.
  int threads = 0;
};

// Writes the icon set. For each edge length in order: log line, a new white
// n x n surface in `work`, the picture drawn into it, the file written. Stops
// at the first failure by throwing it; files written before stay, nothing of
// a later size is written. After the run `work` holds the surface of the last
// size drawn. The sink's functions are called on the calling thread only.
void GenerateIconSet(const TGraphic& picture, std::string_view sourceFolder, std::span<const int> sizes,
                     TSurface& work, const GenerationSink& sink = {});
void GenerateIconSet(const TGraphic& picture, std::string_view sourceFolder, std::span<const int> sizes,
                     TSurface& work, const GenerationSink& sink, const GenerationOptions& options);

}  // namespace velmora
