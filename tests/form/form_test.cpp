// The form table itself, without a toolkit: what every front end relies on
// when it builds a window from the rows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "form/form.h"
#include "icons/presets.h"

namespace velmora::form {
namespace {

TEST(FormTable, ParentsComeFirstAndHoldTheirControls) {
  const Form& form = MainForm();
  std::set<std::string> seen;
  for (const Control& row : form.controls) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(seen.insert(row.name).second) << "listed twice";
    int parentWidth = form.clientWidth;
    int parentHeight = form.clientHeight;
    if (row.parent != form.name) {
      ASSERT_TRUE(seen.count(row.parent) != 0) << "parent " << row.parent << " comes later or is missing";
      const Control& parent = *form.Find(row.parent);
      EXPECT_EQ(row.kind == Kind::TabSheet, parent.kind == Kind::PageControl);
      parentWidth = parent.rect.width;
      parentHeight = parent.rect.height;
    }
    EXPECT_GE(row.rect.left, 0);
    EXPECT_GE(row.rect.top, 0);
    EXPECT_GT(row.rect.width, 0);
    EXPECT_GT(row.rect.height, 0);
    EXPECT_LE(row.rect.left + row.rect.width, parentWidth);
    EXPECT_LE(row.rect.top + row.rect.height, parentHeight);
  }
}

TEST(FormTable, RowsAreInTabOrder) {
  // A front end creates the rows in order, and a toolkit chains the focus in
  // creation order: the tab stops must come in rising order, each once.
  const Form& form = MainForm();
  int next = 0;
  for (const Control& row : form.controls) {
    if (row.tabOrder != kNoTabStop) {
      EXPECT_EQ(row.tabOrder, next++) << row.name;
    }
  }
  ASSERT_NE(form.Find(form.activeControl), nullptr);
  EXPECT_NE(form.Find(form.activeControl)->tabOrder, kNoTabStop);
}

TEST(FormTable, PresetRadioButtonsReadAsTheWindowShowsThem) {
  // In the order of kAllPresets, which the window's generation relies on.
  const char* const expected[][2] = {
      {"RadioButton1", "Windows: 16,32,48,256 px"},
      {"RadioButton2", "OS X: 16, 32, 128, 256, 512, 1024 px"},
      {"RadioButton3", "Android: 36, 48, 72, 96, 144 px"},
      {"RadioButton4", "iPhone: 29, 40, 57, 58, 60, 80, 87, 114, 120, 180 px"},
      {"RadioButton5", "iPad: 29, 40, 50, 58, 72, 76, 80, 100, 144, 152 px"},
  };
  for (std::size_t i = 0; i < kAllPresets.size(); ++i) {
    const Control* radio = MainForm().Find(expected[i][0]);
    ASSERT_NE(radio, nullptr) << expected[i][0];
    EXPECT_EQ(radio->kind, Kind::RadioButton);
    EXPECT_EQ(radio->text, expected[i][1]);
    EXPECT_EQ(radio->text, PresetLabel(kAllPresets[i]));
  }
}

}  // namespace
}  // namespace velmora::form
