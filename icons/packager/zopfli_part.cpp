// Zopfli's block splitting, iterated optimal parsing and block writing, as
// its version 1.0.3 does them (Debian's libzopfli), rearranged to do less
// work for the same bits. The parse, the splitter and the block writer
// follow zopfli's squeeze.c, blocksplitter.c and deflate.c: Copyright 2011
// Google Inc., Apache License 2.0 (the licence note ships with the
// packages); the search for matches, the hash, the greedy parse, the
// Huffman code lengths and the LZ77 store are zopfli's own functions,
// called from its library.
//
// Where the time goes in ZopfliDeflatePart: each of its iterations hashes
// the block twice (the parse and the path it follows) and decodes every
// position's matches from its longest-match cache, its cost model is a call
// through a pointer for every length tried, and its block splitter sizes
// the Huffman tree of thousands of candidate blocks, eight ways each. Here
// the matches of every position are found once, with zopfli's own search
// in the order zopfli makes it (the same hash state, so the same matches),
// and kept whole; the iterations run on them alone; and the tree sizes of
// the splitter's candidates are computed once per distinct tree. Every
// choice between equal costs is made as zopfli makes it, with the same
// floating-point sums in the same order, so the output is zopfli's bit for
// bit.
#include "icons/packager/zopfli_part.h"

extern "C" {  // only some of zopfli's headers declare their functions C themselves
#include <zopfli/deflate.h>
#include <zopfli/hash.h>
#include <zopfli/lz77.h>
#include <zopfli/squeeze.h>
#include <zopfli/tree.h>
#include <zopfli/util.h>
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"  // the header defines every table function static
#include <zopfli/symbols.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "graphics/core/errors.h"

namespace velmora {

namespace {

constexpr std::size_t kWindow = ZOPFLI_WINDOW_SIZE;
constexpr unsigned kMinMatch = ZOPFLI_MIN_MATCH;
constexpr unsigned kMaxMatch = ZOPFLI_MAX_MATCH;
constexpr std::size_t kLitLens = ZOPFLI_NUM_LL;
constexpr std::size_t kDists = ZOPFLI_NUM_D;

// --- zopfli's objects, freed on every path ------------------------------------

class Hash {
 public:
  Hash() { ZopfliAllocHash(kWindow, &h_); }
  ~Hash() { ZopfliCleanHash(&h_); }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;
  ZopfliHash* get() { return &h_; }

 private:
  ZopfliHash h_;
};

class Store {
 public:
  explicit Store(const unsigned char* data) { ZopfliInitLZ77Store(data, &s_); }
  ~Store() { ZopfliCleanLZ77Store(&s_); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ZopfliLZ77Store* get() { return &s_; }
  const ZopfliLZ77Store* get() const { return &s_; }
  void Clear() {
    ZopfliCleanLZ77Store(&s_);
    ZopfliInitLZ77Store(s_.data, &s_);
  }

 private:
  ZopfliLZ77Store s_;
};

class BlockState {
 public:
  BlockState(const ZopfliOptions& options, std::size_t start, std::size_t end, bool cache) {
    ZopfliInitBlockState(&options, start, end, cache ? 1 : 0, &s_);
  }
  ~BlockState() { ZopfliCleanBlockState(&s_); }
  BlockState(const BlockState&) = delete;
  BlockState& operator=(const BlockState&) = delete;
  ZopfliBlockState* get() { return &s_; }

 private:
  ZopfliBlockState s_;
};

// Resets the hash and feeds it the window before start, as each of zopfli's
// passes over a block begins.
void StartHash(const unsigned char* in, std::size_t start, std::size_t end, ZopfliHash* h) {
  const std::size_t windowStart = start > kWindow ? start - kWindow : 0;
  ZopfliResetHash(kWindow, h);
  ZopfliWarmupHash(in, windowStart, end, h);
  for (std::size_t i = windowStart; i < start; ++i) ZopfliUpdateHash(in, i, end, h);
}

// --- The matches of a block ----------------------------------------------------------

// Each position's matches as zopfli's search gives them with the longest
// length and its sublen: for every length from 3 to the longest, the
// distance of the first match reaching it. They are kept as runs: an entry
// ends a run of lengths at one distance.
struct Run {
  unsigned short length, dist;
};

struct BlockMatches {
  std::vector<std::uint32_t> first;  // position j's runs: runs[first[j], first[j + 1])
  std::vector<Run> runs;
  // Whether the parse's shortcut for long repetitions of one byte starts at j.
  std::vector<unsigned char> repetition;

  unsigned Longest(std::size_t j) const { return first[j] == first[j + 1] ? 0 : runs[first[j + 1] - 1].length; }
  unsigned LongestDist(std::size_t j) const { return first[j] == first[j + 1] ? 0 : runs[first[j + 1] - 1].dist; }
  // The distance of the match of this length (at most Longest(j)).
  unsigned Dist(std::size_t j, unsigned length) const {
    for (std::uint32_t r = first[j]; r < first[j + 1]; ++r)
      if (runs[r].length >= length) return runs[r].dist;
    throw std::logic_error("a path length longer than the position's longest match");
  }
};

// Zopfli's longest-match cache holds 8 runs a position; blocks that need
// more than this many on average go to zopfli's own parse, so that memory
// stays bounded on any data.
constexpr std::size_t kRunsPerPosition = 8;

// The matches of in[start, end), found with the hash fed in the order of
// zopfli's passes; false when they need more than kRunsPerPosition runs a
// position (or the block is too long to index them).
bool FindMatches(const ZopfliOptions& options, const unsigned char* in, std::size_t start, std::size_t end,
                 ZopfliHash* h, BlockMatches& m) {
  const std::size_t n = end - start;
  if (n > std::numeric_limits<std::uint32_t>::max() / (kRunsPerPosition + 1)) return false;  // runs index in 32 bits
  BlockState state(options, start, end, false);
  m.first.assign(n + 1, 0);
  m.repetition.assign(n, 0);
  m.runs.clear();
  StartHash(in, start, end, h);
  std::array<unsigned short, kMaxMatch + 1> sublen{};
  for (std::size_t i = start; i < end; ++i) {
    const std::size_t j = i - start;
    ZopfliUpdateHash(in, i, end, h);
    // The parse's test, in its order: (i - 258) is read only past the first 259 bytes.
    m.repetition[j] = h->same[i & ZOPFLI_WINDOW_MASK] > kMaxMatch * 2 && i > start + kMaxMatch + 1 &&
                      i + kMaxMatch * 2 + 1 < end && h->same[(i - kMaxMatch) & ZOPFLI_WINDOW_MASK] > kMaxMatch;
    unsigned short dist = 0, length = 0;
    ZopfliFindLongestMatch(state.get(), h, in, i, end, kMaxMatch, sublen.data(), &dist, &length);
    m.first[j] = static_cast<std::uint32_t>(m.runs.size());
    if (length >= kMinMatch)
      for (unsigned k = kMinMatch; k <= length; ++k)
        if (k == length || sublen[k] != sublen[k + 1]) m.runs.push_back({static_cast<unsigned short>(k), sublen[k]});
    if (m.runs.size() > kRunsPerPosition * n) return false;
  }
  m.first[n] = static_cast<std::uint32_t>(m.runs.size());
  return true;
}

// --- Statistics and the cost model -------------------------------------------------------

struct SymbolStats {
  std::array<std::size_t, kLitLens> litlens{};
  std::array<std::size_t, kDists> dists{};
  std::array<double, kLitLens> llSymbols{};  // bits of each symbol by the counts' entropy
  std::array<double, kDists> dSymbols{};
};

void Entropies(SymbolStats& s) {
  ZopfliCalculateEntropy(s.litlens.data(), kLitLens, s.llSymbols.data());
  ZopfliCalculateEntropy(s.dists.data(), kDists, s.dSymbols.data());
}

void ClearCounts(SymbolStats& s) {
  s.litlens.fill(0);
  s.dists.fill(0);
}

// Adds the store's symbols to the counts and sets the symbols' bits.
void CountSymbols(const ZopfliLZ77Store& store, SymbolStats& s) {
  for (std::size_t i = 0; i < store.size; ++i) {
    if (store.dists[i] == 0) {
      ++s.litlens[store.litlens[i]];
    } else {
      ++s.litlens[static_cast<std::size_t>(ZopfliGetLengthSymbol(store.litlens[i]))];
      ++s.dists[static_cast<std::size_t>(ZopfliGetDistSymbol(store.dists[i]))];
    }
  }
  s.litlens[256] = 1;  // the end symbol
  Entropies(s);
}

// result = a x wa + b x wb, count by count (truncated), as zopfli weighs the
// last run's counts into the next.
void WeighCounts(const SymbolStats& a, double wa, const SymbolStats& b, double wb, SymbolStats& result) {
  for (std::size_t i = 0; i < kLitLens; ++i)
    result.litlens[i] = static_cast<std::size_t>(static_cast<double>(a.litlens[i]) * wa +
                                                  static_cast<double>(b.litlens[i]) * wb);
  for (std::size_t i = 0; i < kDists; ++i)
    result.dists[i] =
        static_cast<std::size_t>(static_cast<double>(a.dists[i]) * wa + static_cast<double>(b.dists[i]) * wb);
  result.litlens[256] = 1;
}

// Zopfli's random numbers (multiply-with-carry), which perturb the counts
// once the parse stops improving.
class Random {
 public:
  unsigned Next() {
    z_ = 36969 * (z_ & 65535) + (z_ >> 16);
    w_ = 18000 * (w_ & 65535) + (w_ >> 16);
    return (z_ << 16) + w_;
  }

 private:
  unsigned w_ = 1, z_ = 2;
};

template <std::size_t N>
void Perturb(Random& random, std::array<std::size_t, N>& counts) {
  for (std::size_t i = 0; i < N; ++i)
    if ((random.Next() >> 4) % 3 == 0) counts[i] = counts[random.Next() % N];
}

// The bits of a literal (dist 0) or of a length and distance, by the stats.
double Cost(const SymbolStats& s, unsigned litlen, unsigned dist) {
  if (dist == 0) return s.llSymbols[litlen];
  const int lsym = ZopfliGetLengthSymbol(static_cast<int>(litlen));
  const int lbits = ZopfliGetLengthExtraBits(static_cast<int>(litlen));
  const int dsym = ZopfliGetDistSymbol(static_cast<int>(dist));
  const int dbits = ZopfliGetDistExtraBits(static_cast<int>(dist));
  return lbits + dbits + s.llSymbols[static_cast<std::size_t>(lsym)] + s.dSymbols[static_cast<std::size_t>(dsym)];
}

// The least a length and distance can cost by the stats.
double MinCost(const SymbolStats& s) {
  // The first distance of each distance symbol (RFC 1951 3.2.5).
  static constexpr unsigned kDistSymbolStarts[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,   25,
                                                     33,   49,   65,   97,   129,  193,   257,   385,   513,  769,
                                                     1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
  unsigned bestLength = 0, bestDist = 0;
  double least = ZOPFLI_LARGE_FLOAT;
  for (unsigned k = 3; k <= kMaxMatch; ++k)
    if (const double c = Cost(s, k, 1); c < least) bestLength = k, least = c;
  least = ZOPFLI_LARGE_FLOAT;
  for (const unsigned d : kDistSymbolStarts)
    if (const double c = Cost(s, 3, d); c < least) bestDist = d, least = c;
  return Cost(s, bestLength, bestDist);
}

// --- The parse ------------------------------------------------------------------------

// The reusable arrays of a block's iterations.
struct ParseArrays {
  std::vector<float> costs;
  std::vector<unsigned short> lengths;  // the length of the step that reaches each byte best
  std::vector<unsigned short> path;
};

// The cheapest way to each byte of the block by the stats (zopfli's
// GetBestLengths): costs and step lengths in a.
void BestLengths(const BlockMatches& m, const unsigned char* in, std::size_t start, std::size_t end,
                 const SymbolStats& s, ParseArrays& a) {
  const std::size_t n = end - start;
  // Each length's extra bits and symbol bits, looked up once per iteration.
  std::array<int, kMaxMatch + 1> lengthExtra{};
  std::array<double, kMaxMatch + 1> lengthBits{};
  for (unsigned k = kMinMatch; k <= kMaxMatch; ++k) {
    lengthExtra[k] = ZopfliGetLengthExtraBits(static_cast<int>(k));
    lengthBits[k] = s.llSymbols[static_cast<std::size_t>(ZopfliGetLengthSymbol(static_cast<int>(k)))];
  }
  const double minCost = MinCost(s);
  float* costs = a.costs.data();
  unsigned short* lengths = a.lengths.data();
  std::fill(costs + 1, costs + n + 1, static_cast<float>(ZOPFLI_LARGE_FLOAT));
  costs[0] = 0;
  lengths[0] = 0;
  for (std::size_t i = start; i < end; ++i) {
    std::size_t j = i - start;
    if (m.repetition[j]) {
      // Inside a long repetition every byte is reached by the longest match.
      const double symbolCost = Cost(s, kMaxMatch, 1);
      for (unsigned k = 0; k < kMaxMatch; ++k, ++i, ++j) {
        costs[j + kMaxMatch] = static_cast<float>(costs[j] + symbolCost);
        lengths[j + kMaxMatch] = kMaxMatch;
      }
    }
    if (const double literal = s.llSymbols[in[i]] + costs[j]; literal < costs[j + 1]) {
      costs[j + 1] = static_cast<float>(literal);
      lengths[j + 1] = 1;
    }
    const unsigned longest = static_cast<unsigned>(std::min<std::size_t>(m.Longest(j), end - i));
    const double here = costs[j];
    const double atLeast = minCost + here;
    unsigned k = kMinMatch;
    for (std::uint32_t r = m.first[j]; r < m.first[j + 1] && k <= longest; ++r) {
      const int dist = m.runs[r].dist;
      const int distExtra = ZopfliGetDistExtraBits(dist);
      const double distBits = s.dSymbols[static_cast<std::size_t>(ZopfliGetDistSymbol(dist))];
      const unsigned to = std::min<unsigned>(m.runs[r].length, longest);
      for (; k <= to; ++k) {
        if (costs[j + k] <= atLeast) continue;  // no length can do better
        // Cost(s, k, dist) + here, summed in Cost's order.
        const double cost = lengthExtra[k] + distExtra + lengthBits[k] + distBits + here;
        if (cost < costs[j + k]) {
          costs[j + k] = static_cast<float>(cost);
          lengths[j + k] = static_cast<unsigned short>(k);
        }
      }
    }
  }
}

// The steps that reach the block's end best, into the store.
void FollowPath(const BlockMatches& m, const unsigned char* in, std::size_t start, std::size_t end, ParseArrays& a,
                ZopfliLZ77Store* store) {
  a.path.clear();
  for (std::size_t index = end - start; index > 0; index -= a.lengths[index]) a.path.push_back(a.lengths[index]);
  std::size_t pos = start;
  for (auto step = a.path.rbegin(); step != a.path.rend(); ++step) {
    unsigned length = *step;
    if (length >= kMinMatch) {
      ZopfliStoreLitLenDist(static_cast<unsigned short>(length),
                            static_cast<unsigned short>(m.Dist(pos - start, length)), pos, store);
    } else {
      length = 1;
      ZopfliStoreLitLenDist(in[pos], 0, pos, store);
    }
    pos += length;
  }
}

// Zopfli's first parse, greedy with one byte of lazy matching, from the matches.
void Greedy(const BlockMatches& m, const unsigned char* in, std::size_t start, std::size_t end,
            ZopfliLZ77Store* store) {
  // At 1024 the distance takes 9 or more extra bits: a byte shorter match nearer is worth as much.
  const auto score = [](unsigned length, unsigned dist) {
    return static_cast<int>(length) - (dist > 1024 ? 1 : 0);
  };
  unsigned prevLength = 0, prevDist = 0;
  bool pending = false;
  for (std::size_t i = start; i < end; ++i) {
    unsigned length = m.Longest(i - start);
    const unsigned dist = m.LongestDist(i - start);
    const int lengthScore = score(length, dist);
    const int prevScore = score(prevLength, prevDist);
    if (pending) {
      pending = false;
      if (lengthScore > prevScore + 1) {
        ZopfliStoreLitLenDist(in[i - 1], 0, i - 1, store);
        if (lengthScore >= static_cast<int>(kMinMatch) && length < kMaxMatch) {
          pending = true, prevLength = length, prevDist = dist;
          continue;
        }
      } else {
        ZopfliStoreLitLenDist(static_cast<unsigned short>(prevLength), static_cast<unsigned short>(prevDist), i - 1,
                              store);
        i += prevLength - 2;
        continue;
      }
    } else if (lengthScore >= static_cast<int>(kMinMatch) && length < kMaxMatch) {
      pending = true, prevLength = length, prevDist = dist;
      continue;
    }
    if (lengthScore >= static_cast<int>(kMinMatch)) {
      ZopfliStoreLitLenDist(static_cast<unsigned short>(length), static_cast<unsigned short>(dist), i, store);
    } else {
      length = 1;
      ZopfliStoreLitLenDist(in[i], 0, i, store);
    }
    i += length - 1;
  }
}

double DynamicBlockBits(const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend);  // with the writer

// The block's LZ77 by zopfli's iterated parse (ZopfliLZ77Optimal): each
// iteration parses with the stats of the last, keeping the cheapest; once
// the cost stops changing the counts are perturbed.
void OptimalBlock(const ZopfliOptions& options, const unsigned char* in, std::size_t start, std::size_t end,
                  int iterations, ZopfliHash* h, BlockMatches& m, ParseArrays& a, ZopfliLZ77Store* best) {
  if (!FindMatches(options, in, start, end, h, m)) {
    BlockState state(options, start, end, true);
    ZopfliLZ77Optimal(state.get(), in, start, end, iterations, best);
    return;
  }
  const std::size_t n = end - start;
  a.costs.resize(n + 1);
  a.lengths.resize(n + 1);
  Store current(in);
  SymbolStats stats, bestStats, lastStats;
  Random random;
  Greedy(m, in, start, end, current.get());
  CountSymbols(*current.get(), stats);
  double bestCost = ZOPFLI_LARGE_FLOAT, lastCost = 0;
  bool perturbed = false;
  for (int i = 0; i < iterations; ++i) {
    current.Clear();
    if (n > 0) {
      BestLengths(m, in, start, end, stats, a);
      FollowPath(m, in, start, end, a, current.get());
    }
    const double cost = DynamicBlockBits(*current.get(), 0, current.get()->size);
    if (cost < bestCost) {
      ZopfliCopyLZ77Store(current.get(), best);
      bestStats = stats;
      bestCost = cost;
    }
    lastStats = stats;
    ClearCounts(stats);
    CountSymbols(*current.get(), stats);
    if (perturbed) {
      WeighCounts(stats, 1.0, lastStats, 0.5, stats);
      Entropies(stats);
    }
    if (i > 5 && cost == lastCost) {
      stats = bestStats;
      Perturb(random, stats.litlens);
      Perturb(random, stats.dists);
      stats.litlens[256] = 1;
      Entropies(stats);
      perturbed = true;
    }
    lastCost = cost;
  }
}

// --- Writing blocks ------------------------------------------------------------------------

class BitWriter {
 public:
  explicit BitWriter(DeflateBits& out) : out_(out) {}

  void Bits(unsigned value, unsigned count) {  // least significant bit first
    for (unsigned i = 0; i < count; ++i) Bit(value >> i & 1);
  }
  void Huffman(unsigned code, unsigned length) {  // most significant bit first
    for (unsigned i = 0; i < length; ++i) Bit(code >> (length - i - 1) & 1);
  }
  void Byte(unsigned char b) { out_.bytes.push_back(b); }
  void ToByte() { out_.bits = 0; }  // the rest of the last byte stays unused

 private:
  void Bit(unsigned bit) {
    if (out_.bits == 0) out_.bytes.push_back(0);
    out_.bytes.back() = static_cast<unsigned char>(out_.bytes.back() | bit << out_.bits);
    out_.bits = static_cast<unsigned char>((out_.bits + 1) & 7);
  }
  DeflateBits& out_;
};

using LitLenLengths = std::array<unsigned, kLitLens>;
using DistLengths = std::array<unsigned, kDists>;

// At least two distance codes: old zlib and some phones' decoders fail on fewer.
void PatchDistanceCodes(DistLengths& d) {
  int codes = 0;
  for (std::size_t i = 0; i < 30; ++i) {
    if (d[i]) ++codes;
    if (codes >= 2) return;
  }
  if (codes == 0) {
    d[0] = d[1] = 1;
  } else {
    d[d[0] ? 1 : 0] = 1;
  }
}

// The code-length code's symbols (0 to 18) in the order their lengths are written.
constexpr unsigned kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The tree's header: how many literal/length and distance code lengths it
// holds (trailing zeros left out; 286 - 257 and 30 - 1 at most: gzip
// refuses more distance codes).
struct TreeHeader {
  unsigned hlit, hdist;
};
TreeHeader Header(const LitLenLengths& ll, const DistLengths& d) {
  unsigned hlit = 29, hdist = 29;
  while (hlit > 0 && ll[257 + hlit - 1] == 0) --hlit;
  while (hdist > 0 && d[1 + hdist - 1] == 0) --hdist;
  return {hlit, hdist};
}

// The code lengths a tree holds (both codes' after the header), as runs of
// one length: the unit the run-length codes work on. At most 286 + 30
// lengths, so a fixed array: the splitter sizes thousands of trees.
struct LengthRun {
  unsigned length, count;
};
struct LengthRuns {
  std::array<LengthRun, 286 + 30> runs;
  std::size_t size = 0;
  const LengthRun* begin() const { return runs.data(); }
  const LengthRun* end() const { return runs.data() + size; }
};
LengthRuns RunsOf(const LitLenLengths& ll, const DistLengths& d, TreeHeader header) {
  const std::size_t hlit2 = header.hlit + 257, total = hlit2 + header.hdist + 1;
  LengthRuns r;
  for (std::size_t i = 0; i < total; ++i) {
    const unsigned length = i < hlit2 ? ll[i] : d[i - hlit2];
    if (r.size > 0 && r.runs[r.size - 1].length == length) {
      ++r.runs[r.size - 1].count;
    } else {
      r.runs[r.size++] = {length, 1};
    }
  }
  return r;
}

// The runs encoded with the repeat codes of the variant (bit 0: 16, repeat
// the last; bit 1: 17 and bit 2: 18, runs of zeros): how often each of the
// 19 symbols occurs, and each symbol with its extra bits in order to emit.
using CodeLengthCounts = std::array<std::size_t, 19>;
template <class Emit>
CodeLengthCounts RunLengths(const LengthRuns& runs, int variant, Emit emit) {
  const bool use16 = variant & 1, use17 = variant & 2, use18 = variant & 4;
  CodeLengthCounts counts{};
  for (const LengthRun& r : runs) {
    const unsigned symbol = r.length;
    unsigned count = r.count;
    if (symbol == 0 && count >= 3) {
      if (use18)
        for (; count >= 11; ++counts[18]) {
          const unsigned run = std::min(count, 138u);
          emit(18, run - 11);
          count -= run;
        }
      if (use17)
        for (; count >= 3; ++counts[17]) {
          const unsigned run = std::min(count, 10u);
          emit(17, run - 3);
          count -= run;
        }
    }
    if (use16 && count >= 4) {
      --count;  // the first is written as itself
      ++counts[symbol];
      emit(symbol, 0);
      for (; count >= 3; ++counts[16]) {
        const unsigned run = std::min(count, 6u);
        emit(16, run - 3);
        count -= run;
      }
    }
    counts[symbol] += count;
    for (; count > 0; --count) emit(symbol, 0);
  }
  return counts;
}

// The bits of a tree whose run-length symbols occur so often, with the
// code-length code's lengths.
std::size_t TreeBits(const CodeLengthCounts& counts, std::array<unsigned, 19>& clLengths, unsigned& hclen) {
  ZopfliCalculateBitLengths(counts.data(), 19, 7, clLengths.data());
  hclen = 15;
  while (hclen > 0 && counts[kCodeLengthOrder[hclen + 4 - 1]] == 0) --hclen;
  std::size_t bits = 14 + (hclen + 4) * 3;
  for (std::size_t i = 0; i < 19; ++i) bits += clLengths[i] * counts[i];
  return bits + counts[16] * 2 + counts[17] * 3 + counts[18] * 7;
}

// TreeBits of counts seen before on this thread: the block splitter sizes
// the trees of thousands of candidate blocks, and neighbouring candidates
// mostly come to the same run-length counts (on pal512's packages the
// code-length code's lengths were a fifth of the processor time).
class TreeBitsCache {
 public:
  std::size_t Bits(const CodeLengthCounts& counts) {
    Key key{};
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      // A tree has at most 286 + 30 lengths: every count fits in 16 bits.
      key[i] = static_cast<std::uint16_t>(counts[i]);
      hash = (hash ^ key[i]) * 16777619u;  // FNV-1a
    }
    Entry& e = entries_[hash & (kEntries - 1)];
    if (!e.used || e.key != key) {
      std::array<unsigned, 19> clLengths{};
      unsigned hclen = 0;
      e = {key, TreeBits(counts, clLengths, hclen), true};
    }
    return e.bits;
  }

 private:
  using Key = std::array<std::uint16_t, 19>;
  struct Entry {
    Key key;
    std::size_t bits;
    bool used;
  };
  static constexpr std::size_t kEntries = 4096;
  std::vector<Entry> entries_ = std::vector<Entry>(kEntries, Entry{{}, 0, false});
};

std::size_t CachedTreeBits(const CodeLengthCounts& counts) {
  thread_local std::unique_ptr<TreeBitsCache> cache;
  if (!cache) cache = std::make_unique<TreeBitsCache>();
  return cache->Bits(counts);
}

// Which of the eight variants of repeat codes writes the tree in fewest bits
// (the first of equals), and those bits.
std::pair<int, std::size_t> BestTreeEncoding(const LitLenLengths& ll, const DistLengths& d) {
  const LengthRuns runs = RunsOf(ll, d, Header(ll, d));
  int best = 0;
  std::size_t bestBits = 0;
  for (int v = 0; v < 8; ++v)
    if (const std::size_t bits = CachedTreeBits(RunLengths(runs, v, [](unsigned, unsigned) {}));
        v == 0 || bits < bestBits)
      best = v, bestBits = bits;
  return {best, bestBits};
}

// Writes the tree with the repeat codes of the variant.
void WriteTree(const LitLenLengths& ll, const DistLengths& d, int variant, BitWriter& out) {
  const TreeHeader header = Header(ll, d);
  std::vector<std::pair<unsigned, unsigned>> rle;  // symbol, extra bits
  const CodeLengthCounts counts =
      RunLengths(RunsOf(ll, d, header), variant, [&](unsigned symbol, unsigned extra) { rle.emplace_back(symbol, extra); });
  std::array<unsigned, 19> clLengths{}, clCodes{};
  unsigned hclen = 0;
  TreeBits(counts, clLengths, hclen);
  ZopfliLengthsToSymbols(clLengths.data(), 19, 7, clCodes.data());
  out.Bits(header.hlit, 5);
  out.Bits(header.hdist, 5);
  out.Bits(hclen, 4);
  for (std::size_t i = 0; i < hclen + 4; ++i) out.Bits(clLengths[kCodeLengthOrder[i]], 3);
  for (const auto& [symbol, extra] : rle) {
    out.Huffman(clCodes[symbol], clLengths[symbol]);
    if (symbol == 16) out.Bits(extra, 2);
    if (symbol == 17) out.Bits(extra, 3);
    if (symbol == 18) out.Bits(extra, 7);
  }
}

// The bits of the block's symbols (without the tree).
std::size_t SymbolBits(const std::size_t* llCounts, const std::size_t* dCounts, const LitLenLengths& ll,
                       const DistLengths& d, const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend) {
  std::size_t bits = 0;
  if (lstart + kLitLens * 3 > lend) {
    for (std::size_t i = lstart; i < lend; ++i) {
      if (lz77.dists[i] == 0) {
        bits += ll[lz77.litlens[i]];
      } else {
        const int lsym = ZopfliGetLengthSymbol(lz77.litlens[i]), dsym = ZopfliGetDistSymbol(lz77.dists[i]);
        bits += ll[static_cast<std::size_t>(lsym)] + d[static_cast<std::size_t>(dsym)];
        bits += static_cast<std::size_t>(ZopfliGetLengthSymbolExtraBits(lsym) + ZopfliGetDistSymbolExtraBits(dsym));
      }
    }
  } else {
    for (std::size_t i = 0; i < 256; ++i) bits += ll[i] * llCounts[i];
    for (std::size_t i = 257; i < 286; ++i)
      bits += (ll[i] + static_cast<std::size_t>(ZopfliGetLengthSymbolExtraBits(static_cast<int>(i)))) * llCounts[i];
    for (std::size_t i = 0; i < 30; ++i)
      bits += (d[i] + static_cast<std::size_t>(ZopfliGetDistSymbolExtraBits(static_cast<int>(i)))) * dCounts[i];
  }
  return bits + ll[256];
}

// Counts changed so that the code lengths made of them suit the tree's
// run-length codes (zopfli's OptimizeHuffmanForRle): runs of counts that
// differ little become runs of one count; trailing zeros stay.
template <std::size_t N>
void SmoothForRle(std::array<std::size_t, N>& counts) {
  std::size_t length = N;
  while (length > 0 && counts[length - 1] == 0) --length;
  if (length == 0) return;
  // Runs already good for the run-length codes: 5 or more zeros, 7 or more of another count.
  std::array<bool, N> good{};
  std::size_t symbol = counts[0], stride = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || counts[i] != symbol) {
      if ((symbol == 0 && stride >= 5) || (symbol != 0 && stride >= 7))
        for (std::size_t k = 0; k < stride; ++k) good[i - k - 1] = true;
      stride = 1;
      if (i != length) symbol = counts[i];
    } else {
      ++stride;
    }
  }
  const auto differ = [](std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) >= 4; };
  std::size_t limit = counts[0], sum = 0;
  stride = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || good[i] || differ(counts[i], limit)) {
      if (stride >= 4 || (stride >= 3 && sum == 0)) {
        // The run ends here: its counts become their rounded mean (zeros stay zeros).
        std::size_t count = (sum + stride / 2) / stride;
        if (count < 1) count = 1;
        if (sum == 0) count = 0;
        for (std::size_t k = 0; k < stride; ++k) counts[i - k - 1] = count;
      }
      stride = 0;
      sum = 0;
      if (i + 3 < length) {
        limit = (counts[i] + counts[i + 1] + counts[i + 2] + counts[i + 3] + 2) / 4;
      } else if (i < length) {
        limit = counts[i];
      } else {
        limit = 0;
      }
    }
    ++stride;
    if (i != length) sum += counts[i];
  }
}

// The dynamic block's code lengths: the optimal ones, or those of counts
// smoothed for the tree's run-length codes when tree and data come out
// smaller; returns the bits of tree and data.
double DynamicLengths(const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend, LitLenLengths& ll,
                      DistLengths& d) {
  std::array<std::size_t, kLitLens> llCounts{};
  std::array<std::size_t, kDists> dCounts{};
  ZopfliLZ77GetHistogram(&lz77, lstart, lend, llCounts.data(), dCounts.data());
  llCounts[256] = 1;
  ZopfliCalculateBitLengths(llCounts.data(), kLitLens, 15, ll.data());
  ZopfliCalculateBitLengths(dCounts.data(), kDists, 15, d.data());
  PatchDistanceCodes(d);
  const double size = static_cast<double>(BestTreeEncoding(ll, d).second) +
                      static_cast<double>(SymbolBits(llCounts.data(), dCounts.data(), ll, d, lz77, lstart, lend));
  std::array<std::size_t, kLitLens> llSmooth = llCounts;
  std::array<std::size_t, kDists> dSmooth = dCounts;
  SmoothForRle(llSmooth);
  SmoothForRle(dSmooth);
  LitLenLengths ll2{};
  DistLengths d2{};
  ZopfliCalculateBitLengths(llSmooth.data(), kLitLens, 15, ll2.data());
  ZopfliCalculateBitLengths(dSmooth.data(), kDists, 15, d2.data());
  PatchDistanceCodes(d2);
  const double size2 = static_cast<double>(BestTreeEncoding(ll2, d2).second) +
                       static_cast<double>(SymbolBits(llCounts.data(), dCounts.data(), ll2, d2, lz77, lstart, lend));
  if (size2 < size) {
    ll = ll2, d = d2;
    return size2;
  }
  return size;
}

// The bits of lz77[lstart, lend) as a dynamic block, its header's 3 with
// them (ZopfliCalculateBlockSize of btype 2, through the tree cache).
double DynamicBlockBits(const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend) {
  LitLenLengths ll{};
  DistLengths d{};
  return 3 + DynamicLengths(lz77, lstart, lend, ll, d);
}

// The bits of lz77[lstart, lend) as the cheapest of a stored, a fixed and a
// dynamic block (ZopfliCalculateBlockSizeAutoType; the fixed block only
// for stores of up to 1000 symbols), the block splitter's measure.
double BlockCost(const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend) {
  const double stored = ZopfliCalculateBlockSize(&lz77, lstart, lend, 0);
  const double fixed = lz77.size > 1000 ? stored : ZopfliCalculateBlockSize(&lz77, lstart, lend, 1);
  const double dynamic = DynamicBlockBits(lz77, lstart, lend);
  return stored < fixed && stored < dynamic ? stored : fixed < dynamic ? fixed : dynamic;
}

void StoredBlocks(bool last, const unsigned char* in, std::size_t start, std::size_t end, BitWriter& out) {
  for (std::size_t pos = start;;) {
    const unsigned size = static_cast<unsigned>(std::min<std::size_t>(65535, end - pos));
    const bool lastHere = pos + size >= end;
    out.Bits(last && lastHere ? 1 : 0, 1);
    out.Bits(0, 2);
    out.ToByte();
    const unsigned nlen = ~size & 0xFFFF;
    for (const unsigned b : {size & 0xFF, size >> 8, nlen & 0xFF, nlen >> 8}) out.Byte(static_cast<unsigned char>(b));
    for (std::size_t i = 0; i < size; ++i) out.Byte(in[pos + i]);
    if (lastHere) break;
    pos += size;
  }
}

// A block of type 1 (fixed codes) or 2 (dynamic) of lz77[lstart, lend).
void CodedBlock(int btype, bool last, const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend,
                BitWriter& out) {
  LitLenLengths ll{};
  DistLengths d{};
  out.Bits(last ? 1 : 0, 1);
  out.Bits(static_cast<unsigned>(btype), 2);
  if (btype == 1) {
    std::fill(ll.begin(), ll.begin() + 144, 8);
    std::fill(ll.begin() + 144, ll.begin() + 256, 9);
    std::fill(ll.begin() + 256, ll.begin() + 280, 7);
    std::fill(ll.begin() + 280, ll.end(), 8);
    d.fill(5);
  } else {
    DynamicLengths(lz77, lstart, lend, ll, d);
    WriteTree(ll, d, BestTreeEncoding(ll, d).first, out);
  }
  LitLenLengths llCodes{};
  DistLengths dCodes{};
  ZopfliLengthsToSymbols(ll.data(), kLitLens, 15, llCodes.data());
  ZopfliLengthsToSymbols(d.data(), kDists, 15, dCodes.data());
  for (std::size_t i = lstart; i < lend; ++i) {
    const int dist = lz77.dists[i], litlen = lz77.litlens[i];
    if (dist == 0) {
      out.Huffman(llCodes[static_cast<std::size_t>(litlen)], ll[static_cast<std::size_t>(litlen)]);
      continue;
    }
    const auto lsym = static_cast<std::size_t>(ZopfliGetLengthSymbol(litlen));
    const auto dsym = static_cast<std::size_t>(ZopfliGetDistSymbol(dist));
    out.Huffman(llCodes[lsym], ll[lsym]);
    out.Bits(static_cast<unsigned>(ZopfliGetLengthExtraBitsValue(litlen)),
             static_cast<unsigned>(ZopfliGetLengthExtraBits(litlen)));
    out.Huffman(dCodes[dsym], d[dsym]);
    out.Bits(static_cast<unsigned>(ZopfliGetDistExtraBitsValue(dist)), static_cast<unsigned>(ZopfliGetDistExtraBits(dist)));
  }
  out.Huffman(llCodes[256], ll[256]);
}

// lz77[lstart, lend) as the smallest of a stored, a fixed (parsed again for
// the fixed codes where that may win) and a dynamic block.
void Block(const ZopfliOptions& options, bool last, const ZopfliLZ77Store& lz77, std::size_t lstart, std::size_t lend,
           BitWriter& out) {
  const double storedCost = ZopfliCalculateBlockSize(&lz77, lstart, lend, 0);
  double fixedCost = ZopfliCalculateBlockSize(&lz77, lstart, lend, 1);
  const double dynamicCost = DynamicBlockBits(lz77, lstart, lend);
  const bool parseFixed = lz77.size < 1000 || fixedCost <= dynamicCost * 1.1;
  if (lstart == lend) {  // the smallest empty block: fixed codes, the end symbol alone
    out.Bits(last ? 1 : 0, 1);
    out.Bits(1, 2);
    out.Bits(0, 7);
    return;
  }
  Store fixed(lz77.data);
  if (parseFixed) {
    const std::size_t start = lz77.pos[lstart], end = start + ZopfliLZ77GetByteRange(&lz77, lstart, lend);
    BlockState state(options, start, end, true);
    ZopfliLZ77OptimalFixed(state.get(), lz77.data, start, end, fixed.get());
    fixedCost = ZopfliCalculateBlockSize(fixed.get(), 0, fixed.get()->size, 1);
  }
  if (storedCost < fixedCost && storedCost < dynamicCost) {
    const std::size_t start = lz77.pos[lstart];
    StoredBlocks(last, lz77.data, start, start + ZopfliLZ77GetByteRange(&lz77, lstart, lend), out);
  } else if (fixedCost < dynamicCost) {
    if (parseFixed) {
      CodedBlock(1, last, *fixed.get(), 0, fixed.get()->size, out);
    } else {
      CodedBlock(1, last, lz77, lstart, lend, out);
    }
  } else {
    CodedBlock(2, last, lz77, lstart, lend, out);
  }
}

// --- Block splitting ------------------------------------------------------------------

// The i in [start, end) where f is least, as zopfli's splitter finds it:
// every i when there are fewer than 1024, else 9 probes, narrowed around
// the least while it keeps falling.
template <class Cost>
std::size_t FindMinimum(Cost f, std::size_t start, std::size_t end, double& smallest) {
  if (end - start < 1024) {
    double best = ZOPFLI_LARGE_FLOAT;
    std::size_t at = start;
    for (std::size_t i = start; i < end; ++i)
      if (const double v = f(i); v < best) best = v, at = i;
    smallest = best;
    return at;
  }
  constexpr std::size_t kProbes = 9;
  double lastBest = ZOPFLI_LARGE_FLOAT;
  std::size_t at = start;
  while (end - start > kProbes) {
    std::array<std::size_t, kProbes> p{};
    std::array<double, kProbes> v{};
    for (std::size_t i = 0; i < kProbes; ++i) {
      p[i] = start + (i + 1) * ((end - start) / (kProbes + 1));
      v[i] = f(p[i]);
    }
    std::size_t besti = 0;
    for (std::size_t i = 1; i < kProbes; ++i)
      if (v[i] < v[besti]) besti = i;
    if (v[besti] > lastBest) break;
    start = besti == 0 ? start : p[besti - 1];
    end = besti == kProbes - 1 ? end : p[besti + 1];
    at = p[besti];
    lastBest = v[besti];
  }
  smallest = lastBest;
  return at;
}

// Where to split lz77 into at most maxBlocks blocks (symbol indices,
// ascending; zopfli's ZopfliBlockSplitLZ77): the largest block that may
// still gain is split where its two halves cost least, if they cost less
// than the whole.
std::vector<std::size_t> SplitLZ77(const ZopfliLZ77Store& lz77, std::size_t maxBlocks) {
  std::vector<std::size_t> points;
  if (lz77.size < 10) return points;
  std::vector<unsigned char> done(lz77.size, 0);
  std::size_t lstart = 0, lend = lz77.size;
  for (;;) {
    if (maxBlocks > 0 && points.size() + 1 >= maxBlocks) break;
    double splitCost = 0;
    const std::size_t at = FindMinimum(
        [&](std::size_t i) { return BlockCost(lz77, lstart, i) + BlockCost(lz77, i, lend); }, lstart + 1, lend,
        splitCost);
    if (splitCost > BlockCost(lz77, lstart, lend) || at == lstart + 1 || at == lend) {
      done[lstart] = 1;
    } else {
      points.insert(std::upper_bound(points.begin(), points.end(), at), at);
    }
    // The largest block not done; zopfli ends the last one a symbol short.
    std::size_t longest = 0;
    bool found = false;
    for (std::size_t i = 0; i <= points.size(); ++i) {
      const std::size_t from = i == 0 ? 0 : points[i - 1], to = i == points.size() ? lz77.size - 1 : points[i];
      if (!done[from] && to - from > longest) lstart = from, lend = to, longest = to - from, found = true;
    }
    if (!found || lend - lstart < 10) break;
  }
  return points;
}

// Where to split in[start, end) (byte positions; zopfli's
// ZopfliBlockSplit): by the splitter on a greedy parse, which gives better
// blocks than an optimal one.
std::vector<std::size_t> SplitInput(const ZopfliOptions& options, const unsigned char* in, std::size_t start,
                                    std::size_t end, ZopfliHash* h) {
  Store greedy(in);
  {
    BlockState state(options, start, end, false);
    ZopfliLZ77Greedy(state.get(), in, start, end, greedy.get(), h);
  }
  const ZopfliLZ77Store& lz77 = *greedy.get();
  const std::vector<std::size_t> symbols = SplitLZ77(lz77, static_cast<std::size_t>(options.blocksplittingmax));
  std::vector<std::size_t> points;
  std::size_t pos = start;
  for (std::size_t i = 0; i < lz77.size && points.size() < symbols.size(); ++i) {
    if (symbols[points.size()] == i) points.push_back(pos);
    pos += lz77.dists[i] == 0 ? 1 : lz77.litlens[i];
  }
  return points;
}

// --- A part ------------------------------------------------------------------------

// Block i of those that the ascending points split [first, last) into.
std::pair<std::size_t, std::size_t> Piece(const std::vector<std::size_t>& points, std::size_t i, std::size_t first,
                                          std::size_t last) {
  return {i == 0 ? first : points[i - 1], i == points.size() ? last : points[i]};
}

DeflateBits Part(const unsigned char* in, std::size_t start, std::size_t end, int iterations, bool last) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = iterations;
  Hash hash;
  // Blocks by the splitter on the greedy parse, each parsed optimally.
  const std::vector<std::size_t> inputPoints = SplitInput(options, in, start, end, hash.get());
  std::vector<std::size_t> points(inputPoints.size());
  Store lz77(in);
  double cost = 0;
  {
    BlockMatches matches;
    ParseArrays arrays;
    for (std::size_t i = 0; i <= inputPoints.size(); ++i) {
      const auto [from, to] = Piece(inputPoints, i, start, end);
      Store block(in);
      OptimalBlock(options, in, from, to, iterations, hash.get(), matches, arrays, block.get());
      cost += BlockCost(*block.get(), 0, block.get()->size);
      ZopfliAppendLZ77Store(block.get(), lz77.get());
      if (i < inputPoints.size()) points[i] = lz77.get()->size;
    }
  }
  // Split again on the optimal parse; kept when cheaper.
  if (points.size() > 1) {
    std::vector<std::size_t> points2 = SplitLZ77(*lz77.get(), static_cast<std::size_t>(options.blocksplittingmax));
    double cost2 = 0;
    for (std::size_t i = 0; i <= points2.size(); ++i) {
      const auto [from, to] = Piece(points2, i, 0, lz77.get()->size);
      cost2 += BlockCost(*lz77.get(), from, to);
    }
    if (cost2 < cost) points = std::move(points2);
  }
  DeflateBits result;
  BitWriter out(result);
  for (std::size_t i = 0; i <= points.size(); ++i) {
    const auto [from, to] = Piece(points, i, 0, lz77.get()->size);
    Block(options, last && i == points.size(), *lz77.get(), from, to, out);
  }
  return result;
}

}  // namespace

DeflateBits ZopfliPart(const unsigned char* data, std::size_t from, std::size_t to, int iterations, bool last) {
  try {
    return Part(data, from, to, iterations, last);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources();
  }
}

}  // namespace velmora
