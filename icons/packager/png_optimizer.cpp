#include "icons/packager/png_optimizer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "graphics/core/errors.h"
#include "graphics/core/picture_threads.h"
#include "graphics/png/filters.h"
#include "graphics/png/writer.h"
#include "icons/packager/png_row_filter.h"
#include "icons/packager/zopfli_part.h"

namespace velmora {

namespace {

// --- What the pixels need ------------------------------------------------------

// Most colours a palette holds (PNG: PLTE has 1 to 256 entries).
constexpr std::size_t kMaxPaletteColours = 256;

// The distinct RGBA colours of a picture, up to kMaxPaletteColours + 1, with
// how often each occurs: an open-addressing table of four times as many
// slots as it may hold.
class ColourTable {
 public:
  static constexpr std::uint32_t kSlots = 1024;

  // The colour's entry, added when new; -1 once the table is full.
  int Find(std::uint32_t rgba) {
    std::uint32_t slot = (rgba * 2654435761u) >> 22;  // Knuth's multiplicative hash to 10 bits
    for (;; slot = (slot + 1) & (kSlots - 1)) {
      if (!used_[slot]) {
        if (colours.size() > kMaxPaletteColours) return -1;
        used_[slot] = true;
        keys_[slot] = rgba;
        entry_[slot] = static_cast<std::uint16_t>(colours.size());
        colours.push_back(rgba);
        counts.push_back(0);
        return entry_[slot];
      }
      if (keys_[slot] == rgba) return entry_[slot];
    }
  }

  bool TooMany() const { return colours.size() > kMaxPaletteColours; }

  std::vector<std::uint32_t> colours;  // in order of first appearance
  std::vector<std::uint64_t> counts;

 private:
  std::array<bool, kSlots> used_{};
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint16_t, kSlots> entry_{};
};

// A pixel as one number, red in the low byte (the bytes in memory order on
// any machine would need the byte order; this packing needs none).
std::uint32_t Packed(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// What one pass over the pixels finds.
struct Census {
  bool opaque = true;
  bool binaryAlpha = true;  // every alpha 0 or 255
  bool grey = true;         // red = green = blue in every pixel
  // Whether every fully transparent pixel has one colour, clearRgb, which no
  // opaque pixel has (checked after the pass): a colour key (tRNS) can then
  // stand for them.
  bool oneClearColour = true;
  bool sawClear = false;
  std::uint32_t clearRgb = 0;
  // Which grey bit depths cannot hold some grey value: a d-bit sample s
  // reads as s x 255 / (2^d - 1), so 4 bits hold the multiples of 17, 2 bits
  // those of 85, 1 bit 0 and 255 (PNG's sample depth scaling).
  bool not4 = false, not2 = false, not1 = false;
  ColourTable table;
};

Census Count(const RgbaImage& image) {
  Census c;
  const std::uint8_t* p = image.pixels.data();
  const std::size_t n = image.pixels.size();
  std::uint32_t last = ~Packed(p);
  int lastEntry = -1;
  for (std::size_t i = 0; i < n; i += 4) {
    const std::uint8_t* q = p + i;
    const std::uint32_t rgba = Packed(q);
    if (!c.table.TooMany()) {
      if (rgba != last) last = rgba, lastEntry = c.table.Find(rgba);
      if (lastEntry >= 0) ++c.table.counts[static_cast<std::size_t>(lastEntry)];
    }
    const std::uint8_t a = q[3];
    if (a != 255) {
      c.opaque = false;
      if (a != 0) {
        c.binaryAlpha = false;
      } else if (!c.sawClear) {
        c.sawClear = true;
        c.clearRgb = rgba & 0xFFFFFFu;
      } else if ((rgba & 0xFFFFFFu) != c.clearRgb) {
        c.oneClearColour = false;
      }
    }
    if (q[0] != q[1] || q[1] != q[2]) {
      c.grey = false;
    } else {
      c.not4 |= q[0] % 17 != 0;
      c.not2 |= q[0] % 85 != 0;
      c.not1 |= q[0] != 0 && q[0] != 255;
    }
  }
  if (!c.opaque && c.binaryAlpha && c.oneClearColour)
    for (std::size_t i = 0; i < n && c.oneClearColour; i += 4)
      if (p[i + 3] == 255 && (Packed(p + i) & 0xFFFFFFu) == c.clearRgb) c.oneClearColour = false;
  return c;
}

// --- The forms ------------------------------------------------------------------

// A picture's rows in one PNG form, unfiltered.
struct Form {
  std::uint8_t colourType = kPngTrueColourWithAlpha;
  std::uint8_t bitDepth = 8;
  std::vector<std::uint8_t> palette, transparency;  // PLTE and tRNS data
  std::size_t rowBytes = 0;
  std::size_t step = 1;  // the filters' byte distance: bytes per pixel, at least 1
  std::vector<std::uint8_t> rows;
};

// Rows of 8-bit samples: the channels of each pixel (RGBA offsets) in order.
Form ByteRows(const RgbaImage& image, std::uint8_t colourType, std::initializer_list<int> channels) {
  Form f;
  f.colourType = colourType;
  f.step = channels.size();
  f.rowBytes = static_cast<std::size_t>(image.width) * f.step;
  f.rows.resize(f.rowBytes * static_cast<std::size_t>(image.height));
  std::uint8_t* out = f.rows.data();
  const std::uint8_t* in = image.pixels.data();
  const std::size_t pixels = image.pixels.size() / 4;
  if (channels.size() == 4) {
    std::memcpy(out, in, image.pixels.size());
    return f;
  }
  for (std::size_t i = 0; i < pixels; ++i, in += 4)
    for (const int c : channels) *out++ = in[c];
  return f;
}

// Rows of one sample a pixel at bitDepth (1, 2, 4 or 8), packed from the
// most significant bit, each row starting on a byte; sample(p) gives the
// pixel's sample.
template <class Sample>
Form PackedRows(const RgbaImage& image, std::uint8_t colourType, std::uint8_t bitDepth, Sample sample) {
  Form f;
  f.colourType = colourType;
  f.bitDepth = bitDepth;
  f.rowBytes = (static_cast<std::size_t>(image.width) * bitDepth + 7) / 8;
  f.rows.assign(f.rowBytes * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* out = f.rows.data() + static_cast<std::size_t>(y) * f.rowBytes;
    const std::uint8_t* in = image.Pixel(0, y);
    for (std::size_t x = 0, bit = 0; x < static_cast<std::size_t>(image.width); ++x, in += 4, bit += bitDepth)
      out[bit / 8] |= static_cast<std::uint8_t>(sample(in) << (8 - bitDepth - bit % 8));
  }
  return f;
}

// The smallest bit depth for a count of palette entries.
std::uint8_t PaletteDepth(std::size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The orders a palette's entries are tried in (the deflated rows' size
// depends on which colours have neighbouring indices).
enum class PaletteOrder {
  Frequency,   // entries with transparency first (tRNS ends at the last of them), each group most frequent first
  Luminance,   // transparency first, then from dark to light (neighbouring shades, neighbouring indices)
  Appearance,  // as the colours first occur, row by row
};
constexpr PaletteOrder kPaletteOrders[] = {PaletteOrder::Frequency, PaletteOrder::Luminance, PaletteOrder::Appearance};

// The picture with a palette in the order given.
Form PaletteForm(const RgbaImage& image, const ColourTable& table, PaletteOrder by) {
  std::vector<std::size_t> order(table.colours.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto luma = [&](std::size_t i) {  // ITU-R BT.601 weights, times 1000
    const std::uint32_t c = table.colours[i];
    return 299 * (c & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c >> 16 & 0xFF);
  };
  if (by != PaletteOrder::Appearance)
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const bool aClear = table.colours[a] >> 24 != 255, bClear = table.colours[b] >> 24 != 255;
      if (aClear != bClear) return aClear;
      if (by == PaletteOrder::Luminance) return luma(a) < luma(b);
      return table.counts[a] > table.counts[b];
    });
  // Index by first appearance -> palette index; found again through a copy
  // of the table (Find of a known colour gives its first-appearance entry).
  // tRNS holds the alphas up to the last entry with transparency.
  std::vector<std::uint8_t> indexOf(order.size()), palette, transparency;
  std::size_t transparent = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    indexOf[order[i]] = static_cast<std::uint8_t>(i);
    const std::uint32_t c = table.colours[order[i]];
    palette.insert(palette.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16)});
    transparency.push_back(static_cast<std::uint8_t>(c >> 24));
    if (c >> 24 != 255) transparent = i + 1;
  }
  transparency.resize(transparent);
  ColourTable lookup = table;
  std::uint32_t last = 0;
  std::uint8_t lastIndex = 0;
  bool haveLast = false;
  Form f = PackedRows(image, kPngPalette, PaletteDepth(order.size()), [&](const std::uint8_t* p) {
    const std::uint32_t rgba = Packed(p);
    if (!haveLast || rgba != last)
      last = rgba, lastIndex = indexOf[static_cast<std::size_t>(lookup.Find(rgba))], haveLast = true;
    return lastIndex;
  });
  f.palette = std::move(palette);
  f.transparency = std::move(transparency);
  return f;
}

// The picture without a palette in the fewest bits: grey at the smallest
// depth, with a colour key or with alpha; else true colour, with a colour
// key or with alpha.
Form DirectForm(const RgbaImage& image, const Census& c) {
  const bool keyed = !c.opaque && c.binaryAlpha && c.oneClearColour;
  if (c.grey && (c.opaque || keyed)) {
    const std::uint8_t depth = !c.not1 ? 1 : !c.not2 ? 2 : !c.not4 ? 4 : 8;
    const int unit = 255 / ((1 << depth) - 1);  // the 8-bit value of sample 1
    Form f = PackedRows(image, kPngGrey, depth,
                        [unit](const std::uint8_t* p) { return static_cast<std::uint8_t>(p[0] / unit); });
    if (keyed) f.transparency = {0, static_cast<std::uint8_t>((c.clearRgb & 0xFF) / static_cast<unsigned>(unit))};
    return f;
  }
  if (c.grey) return ByteRows(image, kPngGreyWithAlpha, {0, 3});
  if (c.opaque || keyed) {
    Form f = ByteRows(image, kPngTrueColour, {0, 1, 2});
    if (keyed)
      f.transparency = {0, static_cast<std::uint8_t>(c.clearRgb), 0, static_cast<std::uint8_t>(c.clearRgb >> 8), 0,
                        static_cast<std::uint8_t>(c.clearRgb >> 16)};
    return f;
  }
  return ByteRows(image, kPngTrueColourWithAlpha, {0, 1, 2, 3});
}

// --- Filters and deflate ----------------------------------------------------------

// libdeflate's strongest level.
constexpr int kStrongLevel = 12;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A zlib stream of the data from libdeflate at the level given.
class Deflater {
 public:
  explicit Deflater(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (!compressor_) throw EOutOfResources();
  }

  // The stream's size; its bytes are in Stream() until the next call.
  std::size_t Compress(const std::uint8_t* data, std::size_t n) {
    out_.resize(libdeflate_zlib_compress_bound(compressor_.get(), n));
    const std::size_t size = libdeflate_zlib_compress(compressor_.get(), data, n, out_.data(), out_.size());
    if (size == 0) throw EOutOfResources();  // cannot happen: the buffer holds the bound
    out_.resize(size);
    return size;
  }
  std::size_t Compress(const std::vector<std::uint8_t>& data) { return Compress(data.data(), data.size()); }
  std::vector<std::uint8_t>& Stream() { return out_; }

 private:
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor_;
  std::vector<std::uint8_t> out_;
};

// The ways each row's filter type is chosen: one type for every row
// (0 to 4), or per row by one of these.
constexpr int kMinSum = png::kFilterTypes;  // smallest sum of the bytes as signed (MinSumRowFilter)
constexpr int kEntropy = kMinSum + 1;       // smallest entropy of the row's filtered bytes
constexpr int kBruteForce = kEntropy + 1;   // smallest deflate of the row after the bytes before it
constexpr int kStrategies = kBruteForce + 1;

// The strategies tried on pictures of more than 256 colours: Up and the
// three per-row choices. On the photo1024 packages None, Sub and Average for
// every row never gave the smallest file; leaving them out saved an eighth
// of the time and not a byte. Paeth for every row won 3 of the 219
// photograph pictures of the photo1024 and photo4096 packages, small ones,
// by at most 0.5 % at the trial level; leaving it out made photo4096's
// packages 4 bytes larger and saved a fifth of the trials. Up stays: it
// wins the photo1024 splash screens (smooth, scaled up) by 3 %.
constexpr unsigned kManyColourStrategies = 1u << 2 | 1u << kMinSum | 1u << kEntropy | 1u << kBruteForce;
// The strategies tried on flat pictures (256 colours or fewer), in each of
// their forms: None and Sub for every row, smallest sum and brute force
// (None wins most of their palettes). Up, Average and Paeth for every row
// and the smallest entropy never won a trial on the logo1024 and pal512
// packages; leaving them out changed their bytes not at all (photo4096's
// few flat icons by 3) and saved 5 % of pal512's processor time.
constexpr unsigned kFlatStrategies = 1u << 0 | 1u << 1 | 1u << kMinSum | 1u << kBruteForce;

// Brute force deflates each filter type's row after the last kBruteWindow
// filtered bytes at kBruteLevel. On photo1024 it is the best strategy for
// most files and saved 11,600 bytes (0.1 %) over the others for an eighth
// more time; a window of 32 KiB or a level of 4 or 6 changed the total by
// less than 0.03 % in up to twice the time.
constexpr std::size_t kBruteWindow = 8192;
constexpr int kBruteLevel = 1;

// The Shannon entropy of the bytes, in bits: the sum of c log2(n / c) over
// the byte values' counts c, as n log2 n - sum c log2 c.
double Entropy(const std::uint8_t* bytes, std::size_t n) {
  std::array<std::uint32_t, 256> counts{};
  for (std::size_t i = 0; i < n; ++i) ++counts[bytes[i]];
  double sum = 0;
  for (const std::uint32_t c : counts)
    if (c > 1) sum += c * std::log2(static_cast<double>(c));
  return static_cast<double>(n) * std::log2(static_cast<double>(n)) - sum;
}

void FilterRows(const Form& f, int height, int strategy, std::vector<std::uint8_t>& out) {
  const std::size_t n = f.rowBytes;
  out.resize((n + 1) * static_cast<std::size_t>(height));
  MinSumRowFilter<std::size_t> choose(strategy == kMinSum ? n : 0, f.step);
  std::array<std::vector<std::uint8_t>, png::kFilterTypes> trial;
  if (strategy >= kEntropy)
    for (auto& t : trial) t.resize(n + 1);
  std::unique_ptr<Deflater> fast;
  std::vector<std::uint8_t> window;
  if (strategy == kBruteForce) fast = std::make_unique<Deflater>(kBruteLevel);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = f.rows.data() + static_cast<std::size_t>(y) * n;
    const std::uint8_t* prior = y > 0 ? row - n : nullptr;
    std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * (n + 1);
    if (strategy == kMinSum) {
      choose(row, prior, to);
    } else if (strategy < png::kFilterTypes) {
      *to = static_cast<std::uint8_t>(strategy);
      png::FilterRow(strategy, row, prior, n, f.step, to + 1);
    } else {
      int best = 0;
      double bestCost = 0;
      const std::size_t done = static_cast<std::size_t>(to - out.data());
      const std::uint8_t* from = to - std::min(done, kBruteWindow);
      for (int t = 0; t < png::kFilterTypes; ++t) {
        std::vector<std::uint8_t>& filtered = trial[static_cast<std::size_t>(t)];
        filtered[0] = static_cast<std::uint8_t>(t);
        png::FilterRow(t, row, prior, n, f.step, filtered.data() + 1);
        double cost;
        if (strategy == kEntropy) {
          cost = Entropy(filtered.data(), n + 1);
        } else {
          window.assign(from, static_cast<const std::uint8_t*>(to));
          window.insert(window.end(), filtered.begin(), filtered.end());
          cost = static_cast<double>(fast->Compress(window));
        }
        if (t == 0 || cost < bestCost) bestCost = cost, best = t;
      }
      std::memcpy(to, trial[static_cast<std::size_t>(best)].data(), n + 1);
    }
  }
}

// Runs task(i) for i in [0, count) on up to PictureThreads() threads, the
// calling one among them; rethrows the first failure once all are done.
template <class Task>
void ForEachIndex(std::size_t count, Task task) {
  const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, PictureThreads())));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failed;
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failed);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones started (and this one) do it all.
  }
  work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

// Bits appended to a deflate stream, least significant first (RFC 1951
// 3.1.1), as zopfli writes them.
struct BitStream {
  std::vector<std::uint8_t> bytes;
  unsigned bits = 0;  // bits in use of the last byte, 0 when it is full or there is none

  // Appends a stream of size bytes whose last byte holds lastBits bits (0:
  // all 8), as ZopfliDeflatePart leaves its bit pointer.
  void Append(const std::uint8_t* data, std::size_t size, unsigned lastBits) {
    if (size == 0) return;
    for (std::size_t i = 0; i + 1 < size; ++i) AppendBits(data[i], 8);
    AppendBits(data[size - 1], lastBits == 0 ? 8 : lastBits);
  }

 private:
  void AppendBits(unsigned value, unsigned count) {
    value &= (1u << count) - 1;
    if (bits == 0) {
      bytes.push_back(static_cast<std::uint8_t>(value));
    } else {
      bytes.back() |= static_cast<std::uint8_t>(value << bits);
      if (bits + count > 8) bytes.push_back(static_cast<std::uint8_t>(value >> (8 - bits)));
    }
    bits = (bits + count) % 8;
  }
};

// Zopfli's zlib stream of the data, deflated in parts of partBytes on
// several threads (zopfli itself deflates its input in parts of 1,000,000
// bytes one after another, ZopfliDeflate), each part with the window of the
// data before it, joined bit by bit.
std::vector<std::uint8_t> Zopfli(const std::vector<std::uint8_t>& data, int iterations, std::size_t partBytes) {
  const std::size_t parts = std::max<std::size_t>(1, (data.size() + partBytes - 1) / partBytes);
  std::vector<DeflateBits> made(parts);
  ForEachIndex(parts, [&](std::size_t i) {
    const std::size_t from = i * partBytes, to = std::min(data.size(), from + partBytes);
    made[i] = ZopfliPart(data.data(), from, to, iterations, i + 1 == parts);
  });
  BitStream deflate;
  deflate.bytes = {0x78, 0xDA};  // zlib header: deflate, 32 KiB window, strongest level
  for (const DeflateBits& p : made) deflate.Append(p.bytes.data(), p.bytes.size(), p.bits);
  const std::uint32_t adler = libdeflate_adler32(1, data.data(), data.size());
  for (int shift = 24; shift >= 0; shift -= 8) deflate.bytes.push_back(static_cast<std::uint8_t>(adler >> shift));
  return std::move(deflate.bytes);
}

// The level at which the forms and filter strategies are compared. For
// pictures of more than 256 colours, 10 (libdeflate's first near-optimal
// level): at 6 the trial chose Sub for the 2480 x 1200 splash screen, whose
// smallest file is Up's, 6 % smaller, and photo1024's packages came out
// 0.9 % larger (level 8 alike; 12 chose as 10 in twice the time). Palette
// and grey pictures at 6: level 10 on their true colour rows took 40 % more
// time on pal512 for 0.05 %.
constexpr int kManyColourTrialLevel = 10;
constexpr int kFlatTrialLevel = 6;

// Flat pictures' rows of less than kSmallData bytes: their kReranked
// smallest trials are compared again at libdeflate's level kRerankLevel
// before zopfli takes the smallest: the level 6 trial ranks the forms of a
// small flat picture badly (the 192 x 192 tinted iOS icon: 8-bit grey with
// a colour key came fifth, and is 7 % smaller than the palette that came
// first). On logo1024, 8 gave 590 bytes less than 1 (4: 240 less). Level 11
// ranks them as 12 does but for 6 bytes on pal512's packages and 8 on
// logo1024's, in 9 % less time (pal512: 3.5 s against 3.9 s on 15 cores);
// level 10 cost 180 and 300 bytes. Photographs (their level 10 trial) skip
// it: on photo4096's packages it saved 199 bytes for 7 % of the processor
// time (5.7 s), where zopfli's iterations save 800 to 1,500 bytes a second.
constexpr std::size_t kSmallData = 300000;
constexpr std::size_t kReranked = 8;
constexpr int kRerankLevel = 11;

// How hard zopfli works on a picture's rows: its iterations on rows of
// kZopfliLarge bytes or more and on smaller ones, and the parts it deflates
// at once. zopflipng -m runs 60 iterations below 200,000 bytes and 20 above,
// on the whole data. Each iteration costs about the same per byte, and the
// first few gain the most, so they go where they gain most per second.
// Measured on the distinct files of photo4096's packages (30 MB of rows at
// or over 200,000 bytes, 4 MB under), zopfli alone, bytes saved per second
// of processor time: rows of 1 MB or more 7,800 from 5 to 6 iterations,
// 4,700 from 7 to 8, 1,400 from 9 to 10, 800 from 10 to 12; rows of 200,000
// bytes to 1 MB about 1,500 up to 10 and 860 from 10 to 12; rows under
// 200,000 bytes 1,700 from 5 to 10, 700 from 10 to 15. Flat pictures gain
// far less and keep few: pal512's small rows 300 bytes a second from 5 to
// 10, its large ones 60 (535 bytes for 9 s; logo1024's 45 bytes). Parts: 250,000 bytes let
// the largest files (9 MB of rows for the 2480 x 1200 splash screen) use
// every core; on photographs parts of 500,000 saved 3,300 bytes on
// photo4096 (1,000,000: 5,200, but with the largest files' last parts
// running alone at the end); on flat pictures, whose zopfli takes longer a
// byte, the larger parts made logo1024's packages a third slower.
struct ZopfliEffort {
  int iterationsLarge;
  int iterations;
  std::size_t partBytes;
};
constexpr std::size_t kZopfliLarge = 200000;
constexpr ZopfliEffort kFlatEffort{5, 5, 250000};
constexpr ZopfliEffort kManyColourEffort{12, 10, 500000};

// The final stream: zopfli's, and for small data the smaller of it and
// libdeflate's at its strongest level (zopfli with few iterations sometimes
// loses there: on logo1024 taking zopfli's alone made 250 bytes more). On
// large data zopfli's was the smaller on every file of the bench packages.
std::vector<std::uint8_t> Strong(const std::vector<std::uint8_t>& data, const ZopfliEffort& effort) {
  if (data.size() >= kZopfliLarge) return Zopfli(data, effort.iterationsLarge, effort.partBytes);
  Deflater strong(kStrongLevel);
  strong.Compress(data);
  std::vector<std::uint8_t> stream = std::move(strong.Stream());
  if (std::vector<std::uint8_t> z = Zopfli(data, effort.iterations, effort.partBytes); z.size() < stream.size())
    stream = std::move(z);
  return stream;
}

// What a chunk of this data adds to the file: nothing when it is empty, else
// the data and its length, type and CRC.
std::size_t ChunkBytes(const std::vector<std::uint8_t>& data) { return data.empty() ? 0 : data.size() + 12; }

// The rows of one form filtered by one strategy, and the size of the file
// they make at the level last tried.
struct Trial {
  std::size_t form;
  int strategy;
  std::size_t size = 0;
  std::vector<std::uint8_t> filtered;
};

std::vector<std::uint8_t> Optimize(const RgbaImage& image, PngForms forms) {
  const Census census = Count(image);
  std::vector<Form> candidates;
  if (forms == PngForms::Rgba) {
    candidates.push_back(ByteRows(image, kPngTrueColourWithAlpha, {0, 1, 2, 3}));
  } else {
    if (!census.table.TooMany())
      for (const PaletteOrder order : kPaletteOrders) candidates.push_back(PaletteForm(image, census.table, order));
    candidates.push_back(DirectForm(image, census));
  }
  const bool manyColours = census.table.TooMany();
  const unsigned strategies = manyColours ? kManyColourStrategies : kFlatStrategies;
  std::vector<Trial> trials;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    for (int strategy = 0; strategy < kStrategies; ++strategy)
      if (strategies >> strategy & 1) trials.push_back({i, strategy, 0, {}});

  // Each form with each strategy at the trial level, on several threads.
  const auto fileSize = [&](Trial& t, int level) {
    const Form& f = candidates[t.form];
    t.size = Deflater(level).Compress(t.filtered) + ChunkBytes(f.palette) + ChunkBytes(f.transparency);
  };
  const auto bySize = [](const Trial& a, const Trial& b) { return a.size < b.size; };
  ForEachIndex(trials.size(), [&](std::size_t k) {
    FilterRows(candidates[trials[k].form], image.height, trials[k].strategy, trials[k].filtered);
    fileSize(trials[k], manyColours ? kManyColourTrialLevel : kFlatTrialLevel);
  });
  std::stable_sort(trials.begin(), trials.end(), bySize);

  // The smallest, and for a flat picture's small data the few smallest
  // (different rows) compared again at the rerank level.
  const bool small = !manyColours && trials[0].filtered.size() < kSmallData;
  std::vector<Trial> best;
  for (Trial& t : trials) {
    if (best.size() == (small ? kReranked : 1)) break;
    bool same = false;
    for (const Trial& b : best) same |= b.form == t.form && b.filtered == t.filtered;
    if (!same) best.push_back(std::move(t));
  }
  trials.clear();
  if (best.size() > 1) {
    ForEachIndex(best.size(), [&](std::size_t k) { fileSize(best[k], kRerankLevel); });
    std::stable_sort(best.begin(), best.end(), bySize);
  }
  const Form& f = candidates[best[0].form];
  return AssemblePng(image.width, image.height, f.bitDepth, f.colourType, f.palette, f.transparency,
                     Strong(best[0].filtered, manyColours ? kManyColourEffort : kFlatEffort));
}

// The files this process made, by their pictures: packages share many
// pictures (the 512 of the web set and of the Linux theme, the 1024 of iOS
// and of the icns), each made once. A picture asked for again while it is
// being made waits for it.
class MadeFiles {
 public:
  using File = std::shared_future<std::vector<std::uint8_t>>;

  // The file of the picture, made by make() unless made or being made.
  template <class Make>
  std::vector<std::uint8_t> Get(const RgbaImage& image, PngForms forms, Make make) {
    const std::uint32_t crc = libdeflate_crc32(0, image.pixels.data(), image.pixels.size());
    std::promise<std::vector<std::uint8_t>> promise;
    File file;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Entry& e : entries_)
        if (e.crc == crc && e.width == image.width && e.height == image.height && e.forms == forms &&
            std::equal(e.pixels.begin(), e.pixels.end(), image.pixels.data(), image.pixels.data() + image.pixels.size()))
          file = e.file;
      if (!file.valid())
        entries_.push_back({crc, image.width, image.height, forms,
                            std::vector<std::uint8_t>(image.pixels.data(), image.pixels.data() + image.pixels.size()),
                            promise.get_future().share()});
    }
    if (file.valid()) return file.get();
    try {
      std::vector<std::uint8_t> made = make();
      promise.set_value(made);
      return made;
    } catch (...) {
      promise.set_exception(std::current_exception());
      throw;
    }
  }

 private:
  struct Entry {
    std::uint32_t crc;
    int width, height;
    PngForms forms;
    std::vector<std::uint8_t> pixels;
    File file;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

bool PngOptimizerBuiltIn() { return true; }

std::vector<std::uint8_t> OptimizedPng(const RgbaImage& image, PngForms forms) {
  if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("a PNG needs at least one pixel");
  static MadeFiles made;
  return made.Get(image, forms, [&] { return Optimize(image, forms); });
}

}  // namespace velmora
