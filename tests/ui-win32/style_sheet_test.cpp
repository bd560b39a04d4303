// The style sheet reader of the Win32 window: the shipped "Sapphire Kamri"
// sheet gives every value the self-drawn controls take, and the reader's
// rules for names, rules, colours, ramps and lengths.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ui-win32/style_sheet.h"
#include "ui-win32/style_theme.h"

namespace velmora::style {
namespace {

std::string ShippedSheet() {
  std::ifstream in(VELMORA_STYLE_SHEET, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr Colour kMarker{1, 2, 3};

// A base theme of one marker colour, so that a value the sheet did not give
// shows.
Theme MarkerTheme() {
  Theme t;
  const Face face{Ramp{{{0.0, kMarker}}}, kMarker, kMarker};
  t.window = t.text = t.groupBorder = t.groupTitle = t.buttonFocusBorder = kMarker;
  t.radioBorder = t.radioHoverBorder = t.radioFill = t.radioFocusText = t.statusBar = t.statusBarLine = kMarker;
  t.button = t.buttonHover = t.buttonPressed = t.buttonDisabled = t.tab = t.tabSelected = t.tabHover = face;
  t.radioChecked = face.fill;
  return t;
}

TEST(ShippedStyle, GivesEveryValueTheWindowDraws) {
  const auto sheet = StyleSheet::Parse(ShippedSheet());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Name(), "Sapphire Kamri");
  std::vector<std::string> missing;
  const Theme t = ThemeFromSheet(*sheet, MarkerTheme(), &missing);
  EXPECT_TRUE(missing.empty()) << "first missing: " << missing.front();

  // States take the plain face's values where their rule is silent: a
  // pressed button keeps the plain text colour and border, a selected tab
  // its own.
  EXPECT_EQ(t.buttonPressed.text, t.button.text);
  EXPECT_EQ(t.buttonPressed.border, t.button.border);
  EXPECT_NE(t.buttonPressed.fill.stops.front().second, t.button.fill.stops.front().second);
  EXPECT_NE(t.tabSelected.text, t.tab.text);
  for (const Face* face : {&t.button, &t.buttonHover, &t.buttonPressed, &t.buttonDisabled, &t.tab, &t.tabSelected,
                           &t.tabHover})
    EXPECT_NE(face->fill.At(0.5), kMarker);
  // The lengths that place the tabs and the group title.
  EXPECT_GT(t.tabHeight, 0);
  EXPECT_GT(t.tabPadding, 0);
  EXPECT_GT(t.tabMinWidth, 0);
  EXPECT_GT(t.groupTitlePadding, 0);
  EXPECT_GT(t.radioIndicator, 0);
}

TEST(StyleSheet, NameComesFromTheFirstLineOnly) {
  struct Case {
    const char* text;
    const char* name;
  };
  const Case cases[] = {
      {"/* Style name: Sapphire Kamri */\nQWidget { color: #000000; }", "Sapphire Kamri"},
      {"  /*Style name:Plain*/  \r\n", "Plain"},
      {"/* A look */\n/* Style name: Late */\n", ""},
      {"/* Style name: Open\n", ""},
      {"Style name: Bare\n", ""},
      {"/* Style name:   */\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleNameOf(c.text), c.name) << c.text;
    EXPECT_EQ(StyleSheet::Parse(c.text).has_value(), *c.name != '\0') << c.text;
  }
}

TEST(StyleSheet, ReadsRulesSelectorListsAndProperties) {
  const auto sheet = StyleSheet::Parse(
      "/* Style name: T */\n"
      "QLineEdit, QPlainTextEdit { background-color: #ffffff; border: 1px solid #8fa6cc; }\n"
      "/* colour: #123456 */ QPushButton { color: #FFFFFF; border: 1px solid\n  #163a73 }\n"
      "QTabBar::tab:hover:!selected { background-color: #dbe5f5; }\n"
      "QPushButton { color: #101010; }\n"
      "Broken { color #222222; ; padding: 0px 10px 2px; margin: 3px 3px 3px 0px; width: 11 px; top: -4px; }\n");
  ASSERT_TRUE(sheet);
  struct Case {
    const char* selector;
    const char* property;
    std::optional<Colour> colour;
  };
  const Case cases[] = {
      {"QLineEdit", "border", Colour{0x8f, 0xa6, 0xcc}},
      {"QPlainTextEdit", "background-color", Colour{255, 255, 255}},
      {"QPushButton", "border", Colour{0x16, 0x3a, 0x73}},  // over two lines
      {"QPushButton", "color", Colour{0x10, 0x10, 0x10}},   // the later rule wins
      {"QTabBar::tab:hover:!selected", "background-color", Colour{0xdb, 0xe5, 0xf5}},
      {"QTabBar::tab", "background-color", std::nullopt},  // a state is its own selector
      {"Broken", "color", std::nullopt},                    // no colon: no property
      {"Missing", "color", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sheet->ColourOf(c.selector, c.property), c.colour) << c.selector;
  EXPECT_FALSE(sheet->Property("QLineEdit", "colour: #123456"));  // comments are not read

  EXPECT_EQ(sheet->PixelsOf("Broken", "padding"), 0);
  EXPECT_EQ(sheet->PixelsOf("Broken", "padding", 1), 10);
  EXPECT_EQ(sheet->PixelsOf("Broken", "padding", 2), 2);
  EXPECT_EQ(sheet->PixelsOf("Broken", "padding", 3), std::nullopt);
  EXPECT_EQ(sheet->PixelsOf("Broken", "margin", 3), 0);
  EXPECT_EQ(sheet->PixelsOf("Broken", "width"), std::nullopt);  // "11 px" is no length
  EXPECT_EQ(sheet->PixelsOf("Broken", "top"), std::nullopt);    // nor is a negative one
}

TEST(StyleSheet, ReadsGradientsAsRamps) {
  const auto sheet = StyleSheet::Parse(
      "/* Style name: T */\n"
      "A { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #000000, stop:1 #ff8040); }\n"
      "B { background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,\n"
      "    stop:0 #234f98, stop:0.5 #234f98, stop:0.6 #ffffff, stop:1 #ffffff); }\n"
      "C { background-color: #dbe5f5; }\n"
      "D { background-color: qlineargradient(stop:1 #000000, stop:0 #ffffff); }\n"
      "E { background-color: qlineargradient(stop:0 #00000, stop:1 #ffffff); }\n"
      "F { background: transparent; }\n");
  ASSERT_TRUE(sheet);
  const auto a = sheet->RampOf("A", "background-color");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->At(0), (Colour{0, 0, 0}));
  EXPECT_EQ(a->At(1), (Colour{0xff, 0x80, 0x40}));
  EXPECT_EQ(a->At(0.5), (Colour{0x80, 0x40, 0x20}));
  EXPECT_EQ(a->At(-1), a->At(0));  // clamped at both ends
  EXPECT_EQ(a->At(2), a->At(1));

  const auto b = sheet->RampOf("B", "background-color");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->stops.size(), 4u);
  EXPECT_EQ(b->At(0.4), (Colour{0x23, 0x4f, 0x98}));
  EXPECT_EQ(b->At(0.8), (Colour{255, 255, 255}));

  const auto c = sheet->RampOf("C", "background-color");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->At(0.7), (Colour{0xdb, 0xe5, 0xf5}));

  EXPECT_FALSE(sheet->RampOf("D", "background-color"));  // stops out of order
  EXPECT_FALSE(sheet->RampOf("E", "background-color"));  // a colour of five digits
  EXPECT_FALSE(sheet->RampOf("F", "background"));
}

}  // namespace
}  // namespace velmora::style
