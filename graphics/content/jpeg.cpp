// JPEG content of TWICImage, decoded by libjpeg from memory.
//
// libjpeg reports fatal errors through error_exit, which must not return: we
// jump back to the decoding function with longjmp. Only libjpeg's own C frames
// and our callbacks lie between setjmp and longjmp, so no C++ object is
// skipped; everything the decoder changes after setjmp is reached through the
// state object allocated before it.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/content/decoders.h"

namespace velmora::wic {

namespace {

// Memory libjpeg may take for its own buffers. A progressive picture holds
// all its coefficients at once: 2 bytes per sample of each component, 2 GiB
// for a 4-component picture at the largest size we accept. Anything beyond
// comes from a hostile header and is refused before it is allocated.
constexpr long kMaxJpegMemory = static_cast<long>(kMaxPicturePixels * 8);

// Scans a progressive picture may have. Real encoders write about 10; a file
// with thousands of tiny scans makes the decoder redo its work for each, which
// only a hostile file asks for.
constexpr int kMaxScans = 1000;

struct State {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
};

State& StateOf(j_common_ptr cinfo) { return *static_cast<State*>(cinfo->client_data); }

[[noreturn]] void OnErrorExit(j_common_ptr cinfo) { std::longjmp(StateOf(cinfo).jump, 1); }

// Warnings are dropped, except that the data ended early: libjpeg would go on
// with grey filler, while a truncated file is treated as not decodable. The
// data ends early either at the end of the file or at a marker met inside
// the compressed data (a file cut off and closed with an end marker); a few
// bytes of such a file could otherwise make libjpeg fill a picture of the
// largest size with grey.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    std::longjmp(StateOf(cinfo).jump, 1);
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) std::longjmp(StateOf(cinfo).jump, 1);
}

// One CMYK sample set to RGB. Adobe writers store the inks inverted
// (0 = full ink), which is what their APP14 marker announces.
void CmykToRgba(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 4) {
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int i = 0; i < 3; ++i) {
      const unsigned ink = inverted ? in[i] : 255u - in[i];
      out[i] = static_cast<std::uint8_t>((ink * k + 127) / 255);
    }
    out[3] = 255;
  }
}

// A progressive picture is read whole by jpeg_start_decompress: every scan is
// absorbed into coefficient arrays of the whole picture, one per component.
// coef_bits then tells, per component and coefficient, whether any scan
// carried it (-1: none). A component whose DC coefficients no scan carried
// has no picture at all, and no encoder writes such a file; decoding it
// anyway would make libjpeg clear that component's array (2 bytes per
// sample, up to 512 MiB each at the largest size) for a file of a few bytes.
bool EveryComponentHasItsDc(const jpeg_decompress_struct& cinfo) {
  if (cinfo.coef_bits == nullptr) return false;
  for (int c = 0; c < cinfo.num_components; ++c)
    if (cinfo.coef_bits[c][0] < 0) return false;
  return true;
}

// Decodes into pixels, which are allocated once the header is read. Returns false
// when libjpeg failed; the state is then destroyed by the caller.
bool Decode(State& state, std::span<const std::uint8_t> data, std::unique_ptr<RawPixels>& pixels,
            std::vector<JSAMPLE>& cmykRow) {
  jpeg_decompress_struct& cinfo = state.cinfo;
  if (setjmp(state.jump) != 0) return false;

  cinfo.client_data = &state;  // kept by jpeg_create_decompress, which clears the rest
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &state.progress;
  cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  // Before libjpeg sizes its own buffers from the header.
  CheckPictureSize(cinfo.image_width, cinfo.image_height);
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height) return false;
  if (cinfo.progressive_mode && !EveryComponentHasItsDc(cinfo)) return false;

  pixels = std::make_unique<RawPixels>(cinfo.output_width, cinfo.output_height);
  if (cmyk) cmykRow.resize(static_cast<std::size_t>(cinfo.output_width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* row = pixels->Row(cinfo.output_scanline);
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return false;
    if (cmyk) CmykToRgba(cmykRow.data(), row, cinfo.output_width, cinfo.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

RgbaImage DecodeJpeg(std::span<const std::uint8_t> data) {
  auto state = std::make_unique<State>();
  state->cinfo.err = jpeg_std_error(&state->errors);
  state->errors.error_exit = OnErrorExit;
  state->errors.emit_message = OnMessage;
  state->errors.output_message = OnOutput;
  state->progress.progress_monitor = OnProgress;
  std::unique_ptr<RawPixels> pixels;
  std::vector<JSAMPLE> cmykRow;
  bool ok = false;
  try {
    ok = Decode(*state, data, pixels, cmykRow);
  } catch (...) {
    jpeg_destroy_decompress(&state->cinfo);
    throw;
  }
  jpeg_destroy_decompress(&state->cinfo);
  if (!ok) FailInvalidStream();
  return pixels->ToImage();
}

}  // namespace velmora::wic
