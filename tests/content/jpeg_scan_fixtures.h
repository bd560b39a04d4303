// Progressive JPEG files whose scans each carry one component, written by
// libjpeg, and the same files with some scans taken out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include "tests/support/test_support.h"
#include "tests/content/jpeg_encode.h"

namespace velmora::test {

// A progressive YCbCr JPEG of one flat colour. Component 1 (Y) is sampled
// lumaSampling x lumaSampling, components 2 and 3 (Cb, Cr)
// chromaSampling x chromaSampling. Each component has a scan of its own for
// the DC coefficients, then one for the AC coefficients, in that order:
// DC Y, AC Y, DC Cb, AC Cb, DC Cr, AC Cr.
inline Bytes EncodeProgressivePerComponent(int width, int height, int lumaSampling, int chromaSampling,
                                           const std::uint8_t (&rgb)[3]) {
  jpeg_scan_info scans[6] = {};
  for (int c = 0; c < 3; ++c) {
    scans[2 * c] = {1, {c}, 0, 0, 0, 0};
    scans[2 * c + 1] = {1, {c}, 1, 63, 0, 0};
  }
  Bytes row(static_cast<std::size_t>(width) * 3);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = rgb[i % 3];
  return EncodeJpegWith(
      width, height, 3, JCS_RGB,
      [&](jpeg_compress_struct& cinfo) {
        cinfo.optimize_coding = TRUE;
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = lumaSampling;
        for (int c = 1; c < 3; ++c)
          cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = chromaSampling;
        cinfo.scan_info = scans;
        cinfo.num_scans = 6;
      },
      [&](JDIMENSION) { return row.data(); });
}

// The JPEG without the scans (start-of-scan segment and the entropy-coded
// data after it) for which drop() is true. drop is given the component
// identifiers of the scan and its spectral selection start (0: DC scan).
inline Bytes WithoutScans(const Bytes& jpeg, const std::function<bool(const std::vector<int>&, int)>& drop) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::runtime_error("not a JPEG");
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) throw std::runtime_error("marker expected");
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xD9) break;  // end of image
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    std::size_t end = at + 2 + length;
    if (end > jpeg.size()) throw std::runtime_error("segment past the end");
    bool keep = true;
    if (marker == 0xDA) {
      const int count = jpeg[at + 4];
      std::vector<int> ids;
      for (int i = 0; i < count; ++i) ids.push_back(jpeg[at + 5 + 2 * static_cast<std::size_t>(i)]);
      keep = !drop(ids, jpeg[at + 5 + 2 * static_cast<std::size_t>(count)]);
      // Entropy-coded data runs to the next marker other than a stuffed
      // zero byte or a restart marker.
      while (end + 1 < jpeg.size() &&
             !(jpeg[end] == 0xFF && jpeg[end + 1] != 0x00 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
        ++end;
    }
    if (keep) out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

}  // namespace velmora::test
