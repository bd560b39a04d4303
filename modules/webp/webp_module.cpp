// velmora-webp.so: WebP pictures decoded by libwebp, the first (or only)
// frame at its own size, with its alpha.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "modules/module_abi.h"

namespace {

int Fail(char* error, const char* reason) {
  std::snprintf(error, VELMORA_MODULE_ERROR_SIZE, "%s", reason);
  return 1;
}

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "damaged data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "a feature libwebp does not decode";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the data ends early";
    default: return "cannot be decoded";
  }
}

int Size(const std::uint8_t* data, std::size_t size, int* width, int* height, char* error) {
  WebPBitstreamFeatures features;
  if (const VP8StatusCode status = WebPGetFeatures(data, size, &features); status != VP8_STATUS_OK)
    return Fail(error, StatusText(status));
  if (features.width <= 0 || features.height <= 0) return Fail(error, "no picture");
  *width = features.width;
  *height = features.height;
  return 0;
}

int Decode(const std::uint8_t* data, std::size_t size, int width, int height, std::uint8_t* rgba, char* error) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK || features.width != width ||
      features.height != height)
    return Fail(error, "damaged data");
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (!features.has_animation)
    return WebPDecodeRGBAInto(data, size, rgba, bytes, width * 4) ? 0 : Fail(error, "damaged data");

  // An animation: its first frame, composed on the canvas by the demuxer.
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return Fail(error, "libwebp version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData webpData{data, size};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webpData, &options);
  if (!decoder) return Fail(error, "damaged animation");
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  WebPAnimInfo info;
  const bool ok = WebPAnimDecoderGetInfo(decoder, &info) && info.canvas_width == static_cast<std::uint32_t>(width) &&
                  info.canvas_height == static_cast<std::uint32_t>(height) &&
                  WebPAnimDecoderGetNext(decoder, &frame, &timestamp) && frame != nullptr;
  if (ok) std::copy(frame, frame + bytes, rgba);
  WebPAnimDecoderDelete(decoder);
  return ok ? 0 : Fail(error, "damaged animation");
}

constexpr VelmoraWebpModule kModule{VELMORA_MODULE_ABI_VERSION, Size, Decode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VelmoraWebpModule* velmora_webp_module(void) {
  return &kModule;
}
