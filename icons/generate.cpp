#include "icons/generate.h"

#include "graphics/png_writer.h"

namespace velmora {

std::string IconFileName(std::string_view sourceFolder, int n) {
  const std::string edge = std::to_string(n);
  return std::string(sourceFolder) + edge + "x" + edge + ".png";
}

void GenerateIconSet(const TGraphic& picture, std::string_view sourceFolder, std::span<const int> sizes,
                     TSurface& work, const GenerationSink& sink) {
  for (const int n : sizes) {
    const std::string edge = std::to_string(n);
    if (sink.log) sink.log(edge + "*" + edge);
    work = TSurface();  // the previous surface is discarded first
    work = TSurface(n, n, kWhite);
    picture.StretchDraw(work);
    const std::string fileName = IconFileName(sourceFolder, n);
    SavePngFile(work, fileName);
    if (sink.written) sink.written(fileName);
  }
}

}  // namespace velmora
