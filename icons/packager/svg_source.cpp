#include "icons/packager/svg_source.h"

#include <stdexcept>
#include <string_view>

#include "graphics/core/errors.h"
#include "modules/client/optional_modules.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

[[noreturn]] void FailSvg(const std::string& fileName, std::string_view reason) {
  std::string text(reason);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "The drawing cannot be rendered";
  throw EInvalidGraphic("Cannot read SVG file \"" + platform::FullPath(fileName) + "\". " + text);
}

}  // namespace

struct SvgSource::Document {
  const VelmoraSvgModule* module = nullptr;
  VelmoraSvgDocument* document = nullptr;
  ~Document() {
    if (document) module->close(document);
  }
};

SvgSource::SvgSource(std::span<const std::uint8_t> content, std::string fileName)
    : document_(std::make_unique<Document>()), fileName_(std::move(fileName)) {
  std::string unavailable;
  document_->module = SvgModule(unavailable);
  if (!document_->module) FailSvg(fileName_, unavailable);
  char error[VELMORA_MODULE_ERROR_SIZE] = "";
  document_->document = document_->module->open(content.data(), content.size(), error);
  if (!document_->document) FailSvg(fileName_, error);
}

SvgSource::~SvgSource() = default;

RgbaImage SvgSource::Render(int k) {
  if (k < 1) throw std::invalid_argument("an icon is at least 1 pixel wide");
  RgbaImage image = RgbaImage::Allocate(k, k);
  char error[VELMORA_MODULE_ERROR_SIZE] = "";
  const std::lock_guard<std::mutex> lock(rendering_);
  if (document_->module->render(document_->document, k, image.pixels.data(), error) != 0) FailSvg(fileName_, error);
  return image;
}

}  // namespace velmora
