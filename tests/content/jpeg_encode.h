// The libjpeg round of writing a JPEG into memory, for the test fixtures:
// configure sets the options after the defaults, row(y) gives row y's
// interleaved samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

#include "tests/support/test_support.h"

namespace velmora::test {

inline Bytes EncodeJpegWith(int width, int height, int components, J_COLOR_SPACE colourSpace,
                            const std::function<void(jpeg_compress_struct&)>& configure,
                            const std::function<const std::uint8_t*(JDIMENSION)>& row) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = colourSpace;
  jpeg_set_defaults(&cinfo);
  configure(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW samples = const_cast<JSAMPLE*>(row(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &samples, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace velmora::test
