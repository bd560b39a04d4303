#include "graphics/core/sampling.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

struct SamplingCase {
  int n, w;
  std::vector<int> expected;
};

TEST(Sampling, ExamplesOfTheRule) {
  const SamplingCase cases[] = {
      // 24, 49 and 74 where the exact quotient would give 25, 50 and 75.
      {16, 100, {0, 6, 12, 18, 24, 31, 37, 43, 49, 56, 62, 68, 74, 81, 87, 93}},
      {16, 3, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
      {4, 4, {0, 1, 2, 3}},
      {1, 7, {0}},
      {8, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(SampleMap(c.n, c.w), c.expected) << c.n << " from " << c.w;
}

TEST(Sampling, StaysInsideTheSource) {
  for (int n : {1, 2, 16, 255, 1024, 4096})
    for (int w : {1, 2, 3, 7, 100, 1023, 4097, 65535}) {
      const auto map = SampleMap(n, w);
      ASSERT_EQ(map.size(), static_cast<std::size_t>(n));
      for (int s : map) ASSERT_TRUE(s >= 0 && s < w) << n << " " << w;
      for (std::size_t i = 1; i < map.size(); ++i) ASSERT_LE(map[i - 1], map[i]);
    }
}

// The integer arithmetic must equal x87 extended precision exactly. Where the
// compiler's long double is that format it serves as the reference.
TEST(Sampling, MatchesExtendedPrecisionReference) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "long double is not 80-bit here";
  auto check = [](int n, int w) {
    const long double q = static_cast<long double>(n) / static_cast<long double>(w);
    const double f = static_cast<double>(q);
    ASSERT_EQ(SampleScale(n, w), f) << n << "/" << w;
    const auto map = SampleMap(n, w);
    for (int x = 0; x < n; ++x) {
      long long s = static_cast<long long>(static_cast<long double>(x) / static_cast<long double>(f));
      if (s >= w) s = w - 1;
      ASSERT_EQ(map[static_cast<std::size_t>(x)], s) << "n=" << n << " w=" << w << " x=" << x;
    }
  };
  for (int n = 1; n <= 260; ++n)
    for (int w = 1; w <= 260; ++w) check(n, w);
  for (int n : {29, 57, 87, 180, 512, 1024, 4096})
    for (int w : {333, 999, 1000, 1023, 1025, 3000, 4095, 4097, 9999, 65535}) check(n, w);
}

}  // namespace
}  // namespace velmora
