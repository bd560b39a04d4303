// SVG drawings as a source of icon pixels: the drawing is rendered by
// librsvg at each edge length asked, so a 16-pixel icon is drawn at 16
// pixels rather than shrunk from a large raster. The drawing fills the
// square as a raster picture does (each axis scaled on its own).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "icons/packager/picture_source.h"

namespace velmora {

class SvgSource : public PictureSource {
 public:
  // Parses the document. `fileName` names the file in failures, with its
  // full path: EInvalidGraphic "Cannot read SVG file "%s". <what librsvg
  // reports>".
  SvgSource(std::span<const std::uint8_t> content, std::string fileName);
  ~SvgSource() override;
  SvgSource(const SvgSource&) = delete;
  SvgSource& operator=(const SvgSource&) = delete;

  // Fails as above when librsvg cannot render the document.
  RgbaImage Render(int k) override;

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  std::string fileName_;
  // librsvg draws a document on one thread at a time.
  std::mutex rendering_;
};

}  // namespace velmora
