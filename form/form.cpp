#include "form/form.h"

#include <algorithm>

#include "icons/presets.h"
#include "links/link_settings.h"
#include "velmora/version.h"

namespace velmora::form {

namespace {

// The family every text of the window asks for.
constexpr std::string_view kFontFamily = "宋体";

Font WindowFont(int pixelSize) { return Font{std::string(kFontFamily), pixelSize}; }

// Columns of the table below.
constexpr std::optional<Font> kFormFont;
constexpr bool kShown = true;
constexpr bool kHidden = false;

// The radio button of a preset: its label lists the preset's sizes; the
// first preset starts checked.
Control PresetRadio(int number, Preset preset, int top, int width, int tabOrder) {
  return {"RadioButton" + std::to_string(number), Kind::RadioButton, "GroupBox1", {24, top, width, 17},
          PresetLabel(preset), WindowFont(14), kShown, preset == kAllPresets.front(), tabOrder};
}

Form MakeMainForm() {
  Form form;
  form.name = "Form1";
  form.caption = kCaption;
  form.clientWidth = 506;
  form.clientHeight = 411;
  form.font = WindowFont(12);
  form.fontSubstitutes = {"SimSun",           "NSimSun",           "Noto Serif CJK SC", "Source Han Serif SC",
                          "AR PL UMing CN",   "AR PL SungtiL GB",  "Noto Sans CJK SC",  "WenQuanYi Micro Hei",
                          "WenQuanYi Zen Hei", "Droid Sans Fallback"};
  form.activeControl = "RadioButton1";  // the checked preset
  // The pages lie below the row of tabs. Image2 holds the surface that
  // generation draws on, Memo1 gets a line per size written, and
  // Edit_SoftVer holds the version that goes into the web links: all three
  // hidden. The preview Image1 fills the inner area of its box.
  form.controls = {
      // name, kind, parent, {left, top, width, height}, text, font, visible, checked, tab order
      {"StatusBar1", Kind::StatusBar, "Form1", {0, 392, 506, 19}, "", kFormFont, kShown, false, kNoTabStop},
      {"Button1", Kind::Button, "Form1", {410, 359, 75, 25}, "退出", kFormFont, kShown, false, 0},
      {"Edit_SoftVer", Kind::Edit, "Form1", {8, 363, 121, 20}, kVersion, kFormFont, kHidden, false, 1},
      {"Button2", Kind::Button, "Form1", {320, 359, 75, 25}, "软件更新", kFormFont, kShown, false, 2},
      {"PageControl1", Kind::PageControl, "Form1", {0, 0, 506, 353}, "", kFormFont, kShown, false, 3},
      {"TabSheet1", Kind::TabSheet, "PageControl1", {4, 27, 498, 322}, kProductName, kFormFont, kShown, false,
       kNoTabStop},
      {"GroupBox1", Kind::GroupBox, "TabSheet1", {0, 0, 498, 322}, "请拖曳Png图像到程序界面", kFormFont, kShown, false,
       kNoTabStop},
      {"Bevel1", Kind::Bevel, "GroupBox1", {16, 256, 465, 17}, "", kFormFont, kShown, false, kNoTabStop},
      {"Image2", Kind::Image, "GroupBox1", {361, 128, 105, 105}, "", kFormFont, kHidden, false, kNoTabStop},
      // One radio button per preset, in the order of kAllPresets.
      PresetRadio(1, Preset::Windows, 138, 225, 4),
      PresetRadio(2, Preset::Osx, 161, 249, 5),
      PresetRadio(3, Preset::Android, 184, 249, 6),
      PresetRadio(4, Preset::IPhone, 207, 369, 7),
      PresetRadio(5, Preset::IPad, 230, 401, 8),
      {"Button3", Kind::Button, "GroupBox1", {144, 279, 193, 25}, "一键生成", kFormFont, kShown, false, 9},
      {"Memo1", Kind::Memo, "GroupBox1", {329, 17, 137, 105}, "Memo1", kFormFont, kHidden, false, 10},
      {"GroupBox2", Kind::GroupBox, "GroupBox1", {178, 17, 95, 105}, "", kFormFont, kShown, false, kNoTabStop},
      {"Image1", Kind::Image, "GroupBox2", {2, 14, 91, 89}, "", kFormFont, kShown, false, kNoTabStop},
      {"TabSheet2", Kind::TabSheet, "PageControl1", {4, 27, 498, 322}, "关于", kFormFont, kShown, false,
       kNoTabStop},
      {"Label1", Kind::Label, "TabSheet2", {168, 120, 152, 16}, links::MakerWebAddress, WindowFont(16), kShown,
       false, kNoTabStop},
      {"Button4", Kind::Button, "Form1", {200, 359, 99, 25}, "在线文本工具箱", kFormFont, kShown, false, 11},
  };
  return form;
}

}  // namespace

const Control* Form::Find(std::string_view controlName) const {
  for (const Control& control : controls)
    if (control.name == controlName) return &control;
  return nullptr;
}

Rect LabelRect(const Rect& row, std::string_view text, const std::function<int(std::string_view word)>& wordWidth,
               const std::function<int(int width)>& linesHeight) {
  int width = row.width;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) width = std::max(width, wordWidth(text.substr(start, end - start)) + 1);
    start = end + 1;
  }
  return Rect{row.left, row.top, width, std::max(row.height, linesHeight(width))};
}

const Form& MainForm() {
  static const Form form = MakeMainForm();
  return form;
}

}  // namespace velmora::form
