// Files that once crashed, hung or exhausted memory (tests/data/regressions,
// one folder per fuzz target, with the reproducers of faults not yet mended
// in its open/ subfolder): each must load or fail with its kind's described
// failure, and what loads must draw soundly. A folder is named as its kind
// in the registry of picture kinds; the whole_path folder holds inputs of
// the whole-path fuzz target, whose first byte picks the kind's row. (The
// project_file folder holds project files: tests/projects reads them.)
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/kinds.h"
#include "tests/support/load_check.h"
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
    if (name == "project_file") continue;  // project files, read by tests/projects
    const PictureKindInfo* kind = KindNamed(name);
    ASSERT_TRUE(kind || name == "whole_path") << "unknown folder " << name;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (!file.is_regular_file()) continue;
      const test::Bytes bytes = test::ReadFile(file.path().string());
      ++files;
      if (kind) {
        EXPECT_EQ(test::CheckLoad(kind->kind, bytes).problem, "") << file.path().filename();
      } else if (!bytes.empty()) {
        const PictureKindInfo& selected = PictureKinds()[bytes[0] % PictureKinds().size()];
        EXPECT_EQ(test::CheckLoad(selected.kind, std::span(bytes).subspan(1)).problem, "") << file.path().filename();
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace velmora
