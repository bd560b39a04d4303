// The five PNG row filters, for the reader (unfiltering) and the encoders
// (filtering).
//
// Each filter is its predictor, defined once in Predict: the value expected
// for a byte from the byte one pixel to the left (a), the byte above (b) and
// the byte above and to the left (c), each 0 where the row or the picture
// has none. Filtering stores the byte minus the prediction, unfiltering adds
// the prediction back, both modulo 256.
//
// The loops are templates over the filter type, whether there is a row above,
// and the filter step (bytes per complete pixel, at least 1). The step may be
// a std::integral_constant, so that the compiler sees it as a constant and
// unrolls and vectorises the loop for it, or a plain std::size_t. Both give
// the same bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace velmora::png {

enum FilterType : std::uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };
inline constexpr int kFilterTypes = 5;

// The Paeth predictor: of a, b and c, the one nearest a + b - c, preferring
// a, then b, on ties. (a + b - c) - a = b - c and so on.
inline int PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int bOrC = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : bOrC;
}

template <int Type>
inline int Predict(int a, int b, int c) {
  static_assert(Type >= kFilterNone && Type <= kFilterPaeth);
  if constexpr (Type == kFilterNone) {
    return 0;
  } else if constexpr (Type == kFilterSub) {
    return a;
  } else if constexpr (Type == kFilterUp) {
    return b;
  } else if constexpr (Type == kFilterAverage) {
    return (a + b) >> 1;
  } else {
    return PaethPredictor(a, b, c);
  }
}

// A filter step known when compiling.
template <std::size_t N>
using Step = std::integral_constant<std::size_t, N>;

namespace detail {

template <int Type, bool Prior>
struct Kind {};

// Calls apply(Kind<Type, Prior>{}) for the filter type; false when type is no
// PNG filter. Without a row above (all zeros), Up predicts what None does and
// Paeth what Sub does, so those run as the simpler filter.
template <class Apply>
inline bool WithFilter(int type, bool prior, Apply&& apply) {
  switch (type) {
    case kFilterNone: apply(Kind<kFilterNone, false>{}); return true;
    case kFilterSub: apply(Kind<kFilterSub, false>{}); return true;
    case kFilterUp:
      if (prior) apply(Kind<kFilterUp, true>{}); else apply(Kind<kFilterNone, false>{});
      return true;
    case kFilterAverage:
      if (prior) apply(Kind<kFilterAverage, true>{}); else apply(Kind<kFilterAverage, false>{});
      return true;
    case kFilterPaeth:
      if (prior) apply(Kind<kFilterPaeth, true>{}); else apply(Kind<kFilterSub, false>{});
      return true;
    default: return false;
  }
}

// Reverses filter Type over the n bytes of row in place. With Prior, up is
// the row above as unfiltered; without, the row above counts as zeros.
template <int Type, bool Prior, class StepT>
inline void Unfilter(std::uint8_t* row, const std::uint8_t* up, std::size_t n, StepT step) {
  if constexpr (Type == kFilterNone) return;  // nothing was predicted
  const std::size_t s = step;
  const std::size_t head = std::min(s, n);
  for (std::size_t i = 0; i < head; ++i)
    row[i] = static_cast<std::uint8_t>(row[i] + Predict<Type>(0, Prior ? up[i] : 0, 0));
  for (std::size_t i = s; i < n; ++i)
    row[i] = static_cast<std::uint8_t>(row[i] + Predict<Type>(row[i - s], Prior ? up[i] : 0, Prior ? up[i - s] : 0));
}

// Writes row filtered with Type to out (n bytes). With Prior, up is the
// unfiltered row above; without, the row above counts as zeros.
template <int Type, bool Prior, class StepT>
inline void Filter(const std::uint8_t* row, const std::uint8_t* up, std::size_t n, StepT step, std::uint8_t* out) {
  const std::size_t s = step;
  const std::size_t head = std::min(s, n);
  for (std::size_t i = 0; i < head; ++i)
    out[i] = static_cast<std::uint8_t>(row[i] - Predict<Type>(0, Prior ? up[i] : 0, 0));
  for (std::size_t i = s; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(row[i] - Predict<Type>(row[i - s], Prior ? up[i] : 0, Prior ? up[i - s] : 0));
}

}  // namespace detail

// Reverses filter type over the n bytes of row in place; prior is the row
// above as unfiltered, or null for the first row (of a pass). Returns false,
// leaving the row as it is, when type is no PNG filter.
template <class StepT>
inline bool UnfilterRow(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n, StepT step) {
  return detail::WithFilter(type, prior != nullptr, [&]<int Type, bool Prior>(detail::Kind<Type, Prior>) {
    detail::Unfilter<Type, Prior>(row, prior, n, step);
  });
}

// Writes the n bytes of row filtered with type to out; prior is the
// unfiltered row above, or null for the first row. Returns false, writing
// nothing, when type is no PNG filter.
template <class StepT>
inline bool FilterRow(int type, const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, StepT step,
                      std::uint8_t* out) {
  return detail::WithFilter(type, prior != nullptr, [&]<int Type, bool Prior>(detail::Kind<Type, Prior>) {
    detail::Filter<Type, Prior>(row, prior, n, step, out);
  });
}

}  // namespace velmora::png
