// Files that once crashed, hung or exhausted memory (tests/data/regressions,
// one folder per fuzz target, with the reproducers of faults not yet mended
// in its open/ subfolder): each must load or fail with a described kind, and
// what loads must draw soundly. The whole_path folder holds inputs of the
// whole-path fuzz target, whose first byte picks the picture kind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

TEST(Regressions, EveryFileLoadsOrFailsAsDescribed) {
  const std::filesystem::path root = test::DataPath("regressions");
  ASSERT_TRUE(std::filesystem::is_directory(root));
  int files = 0;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    const std::optional<PictureKind> kind = hardening::KindOfFolder(name);
    ASSERT_TRUE(kind || name == "whole_path") << "unknown folder " << name;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (!file.is_regular_file()) continue;
      const test::Bytes bytes = test::ReadFile(file.path().string());
      ++files;
      if (kind) {
        EXPECT_EQ(hardening::Check(*kind, bytes).problem, "") << file.path().filename();
      } else if (!bytes.empty()) {
        EXPECT_EQ(hardening::Check(hardening::KindOfSelector(bytes[0]), std::span(bytes).subspan(1)).problem, "")
            << file.path().filename();
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace velmora
