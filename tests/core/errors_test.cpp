#include "graphics/core/errors.h"

#include <gtest/gtest.h>

#include <new>

namespace velmora {
namespace {

TEST(ErrorText, PeriodRule) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Stream read error", "Stream read error."},
      {"ends in a digit 7", "ends in a digit 7."},
      {"already ends.", "already ends."},
      {"ends in a parenthesis (-3)", "ends in a parenthesis (-3)"},
      {"ends with a bang!", "ends with a bang!"},
      {"ends in a space ", "ends in a space "},
      {"ends in a slash/", "ends in a slash/."},  // '/' is U+002F, above '.'
      {"ends in a comma,", "ends in a comma,"},   // ',' is U+002C
      {"空空如也", "空空如也."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(Exception(c.text)), c.shown) << c.text;
}

TEST(ErrorText, InnermostNonEmptyMessage) {
  try {
    try {
      try {
        throw EReadError();
      } catch (...) {
        std::throw_with_nested(Exception(""));
      }
    } catch (...) {
      std::throw_with_nested(Exception("outer"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(ErrorText(e), "Stream read error.");
  }
  try {
    try {
      throw Exception("");
    } catch (...) {
      std::throw_with_nested(Exception("outer text"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(ErrorText(e), "outer text.");
  }
}

// A failed allocation, alone or inside a failure of the job, reads as the
// system's lack of resources, never as the library's class name.
TEST(ErrorText, FailedAllocation) {
  EXPECT_EQ(ErrorText(std::bad_alloc()), EOutOfResources::Message);
  try {
    try {
      throw std::bad_array_new_length();
    } catch (...) {
      std::throw_with_nested(Exception("Cannot make the icon"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(ErrorText(e), EOutOfResources::Message);
  }
}

TEST(ErrorText, ZlibMessages) {
  EXPECT_EQ(std::string(EPNGZLIBError(-3).what()),
            "Could not decompress the image because it contains invalid compressed data.\r\n"
            " Description: data error (-3)");
  EXPECT_EQ(ErrorText(EPNGZLIBError(-5)),
            "Could not decompress the image because it contains invalid compressed data.\r\n"
            " Description: buffer error (-5)");
  EXPECT_EQ(ErrorText(EPNGIHDRNotFirst()),
            "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
            "(IHDR chunk is not the first)");
}

}  // namespace
}  // namespace velmora
