// What loading bytes as content gives: "loaded", or the failure's message.
// A failed load leaves the picture empty.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/core/errors.h"
#include "graphics/content/image.h"
#include "tests/support/test_support.h"

namespace velmora::test {

inline std::string WicLoadOutcome(const Bytes& bytes) {
  TWICImage image;
  try {
    image.LoadFromBytes(bytes);
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(image.Width(), 0);
    return e.what();
  }
  return "loaded";
}

}  // namespace velmora::test
