// The row filters against the format's own definition, written out here byte
// by byte: filtering gives the reference bytes, unfiltering gives the row
// back, and the step as a compile-time constant gives what the plain step
// gives, for every filter type, every filter step the reader meets, rows
// shorter than one pixel, and the first row (no row above).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "graphics/png/filters.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The textbook predictor: a left, b above, c above-left.
int Reference(int type, int a, int b, int c) {
  switch (type) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      if (pa <= pb && pa <= pc) return a;
      return pb <= pc ? b : c;
    }
    default: return 0;
  }
}

Bytes ReferenceFilter(int type, const Bytes& row, const Bytes* prior, std::size_t step) {
  Bytes out(row.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= step ? row[i - step] : 0;
    const int b = prior ? (*prior)[i] : 0;
    const int c = prior && i >= step ? (*prior)[i - step] : 0;
    out[i] = static_cast<std::uint8_t>(row[i] - Reference(type, a, b, c));
  }
  return out;
}

template <std::size_t N>
void CheckStep(std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  // Few distinct values make the Paeth ties (a = b, b = c) common.
  std::uniform_int_distribution<int> fewValues(0, 3);
  for (const std::size_t length : {std::size_t{0}, N - 1, N, N + 1, 5 * N + 3, std::size_t{97}}) {
    for (const bool ties : {false, true}) {
      const auto fill = [&](Bytes& b) {
        for (auto& v : b) v = static_cast<std::uint8_t>(ties ? 127 + fewValues(random) : byte(random));
      };
      Bytes row(length), above(length);
      fill(row);
      fill(above);
      for (const Bytes* prior : {static_cast<const Bytes*>(nullptr), static_cast<const Bytes*>(&above)}) {
        const std::uint8_t* p = prior ? prior->data() : nullptr;
        for (int type = 0; type < png::kFilterTypes; ++type) {
          SCOPED_TRACE(::testing::Message() << "step " << N << ", length " << length << ", type " << type
                                            << (prior ? "" : ", first row") << (ties ? ", ties" : ""));
          const Bytes expected = ReferenceFilter(type, row, prior, N);
          Bytes filtered(length), filteredPlain(length);
          ASSERT_TRUE(png::FilterRow(type, row.data(), p, length, png::Step<N>{}, filtered.data()));
          ASSERT_TRUE(png::FilterRow(type, row.data(), p, length, N, filteredPlain.data()));
          EXPECT_EQ(filtered, expected);
          EXPECT_EQ(filteredPlain, expected);

          Bytes back = filtered, backPlain = filtered;
          ASSERT_TRUE(png::UnfilterRow(type, back.data(), p, length, png::Step<N>{}));
          ASSERT_TRUE(png::UnfilterRow(type, backPlain.data(), p, length, N));
          EXPECT_EQ(back, row);
          EXPECT_EQ(backPlain, row);
        }
      }
    }
  }
}

TEST(PngFilters, EveryTypeAndStepMatchesTheDefinitionAndRoundTrips) {
  std::mt19937 random(11);
  CheckStep<1>(random);
  CheckStep<2>(random);
  CheckStep<3>(random);
  CheckStep<4>(random);
  CheckStep<6>(random);
  CheckStep<8>(random);
}

TEST(PngFilters, TypesBeyondPaethAreRefusedAndLeaveTheRow) {
  const Bytes original = {1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes above = {9, 9, 9, 9, 9, 9, 9, 9};
  for (const int type : {5, 255}) {
    Bytes row = original, out(original.size(), 0);
    EXPECT_FALSE(png::UnfilterRow(type, row.data(), above.data(), row.size(), png::Step<4>{}));
    EXPECT_FALSE(png::FilterRow(type, row.data(), above.data(), row.size(), std::size_t{4}, out.data()));
    EXPECT_EQ(row, original);
    EXPECT_EQ(out, Bytes(original.size(), 0));
  }
}

}  // namespace
}  // namespace velmora
