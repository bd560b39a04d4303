#include "ui-win32/style_theme.h"

#include <optional>
#include <string_view>
#include <type_traits>

namespace velmora::style {

namespace {

// Every value the sheet gives replaces the base's; what it lacks is noted.
class Reader {
 public:
  Reader(const StyleSheet& sheet, std::vector<std::string>* missing) : sheet_(sheet), missing_(missing) {}

  // A value of a property: a colour, a ramp or (the index-th) length. The
  // sheet's value, when it gives one, replaces `out`.
  template <class T>
  void Read(T& out, std::string_view selector, std::string_view property, std::size_t index = 0) const {
    if (auto value = ValueOf<T>(selector, property, index))
      out = *value;
    else
      Missing(selector, property);
  }
  // A state's face: the plain face, with what the state's rule gives. A
  // state's rule names only what differs, so only a plain face is complete.
  void ReadFace(Face& out, const Face& plain, std::string_view selector, bool complete) const {
    out = plain;
    Reader optional(sheet_, complete ? missing_ : nullptr);
    optional.Read(out.fill, selector, "background-color");
    optional.Read(out.text, selector, "color");
    optional.Read(out.border, selector, "border");
  }

 private:
  template <class T>
  std::optional<T> ValueOf(std::string_view selector, std::string_view property, std::size_t index) const {
    if constexpr (std::is_same_v<T, Colour>)
      return sheet_.ColourOf(selector, property);
    else if constexpr (std::is_same_v<T, Ramp>)
      return sheet_.RampOf(selector, property);
    else
      return sheet_.PixelsOf(selector, property, index);
  }

  void Missing(std::string_view selector, std::string_view property) const {
    if (missing_ != nullptr) missing_->push_back(std::string(selector) + " " + std::string(property));
  }

  const StyleSheet& sheet_;
  std::vector<std::string>* missing_;
};

}  // namespace

Theme ThemeFromSheet(const StyleSheet& sheet, const Theme& base, std::vector<std::string>* missing) {
  Theme t = base;
  const Reader s(sheet, missing);
  s.Read(t.window, "QWidget", "background-color");
  s.Read(t.text, "QWidget", "color");

  s.Read(t.groupBorder, "QGroupBox", "border");
  s.Read(t.radius, "QGroupBox", "border-radius");
  s.Read(t.groupMarginTop, "QGroupBox", "margin-top");
  s.Read(t.groupTitle, "QGroupBox::title", "color");
  s.Read(t.groupTitleLeft, "QGroupBox::title", "left");
  s.Read(t.groupTitlePadding, "QGroupBox::title", "padding", 1);  // "0px 10px": left and right

  s.ReadFace(t.button, t.button, "QPushButton", true);
  s.ReadFace(t.buttonHover, t.button, "QPushButton:hover", false);
  s.ReadFace(t.buttonPressed, t.button, "QPushButton:pressed", false);
  s.ReadFace(t.buttonDisabled, t.button, "QPushButton:disabled", false);
  s.Read(t.buttonFocusBorder, "QPushButton:focus", "border");

  s.Read(t.radioIndicator, "QRadioButton::indicator", "width");
  s.Read(t.radioSpacing, "QRadioButton", "spacing");
  s.Read(t.radioBorder, "QRadioButton::indicator", "border");
  s.Read(t.radioHoverBorder, "QRadioButton::indicator:hover", "border");
  s.Read(t.radioFill, "QRadioButton::indicator", "background-color");
  s.Read(t.radioChecked, "QRadioButton::indicator:checked", "background-color");
  t.radioFocusText = t.text;
  s.Read(t.radioFocusText, "QRadioButton:focus", "color");

  s.ReadFace(t.tab, t.tab, "QTabBar::tab", true);
  s.ReadFace(t.tabSelected, t.tab, "QTabBar::tab:selected", false);
  s.ReadFace(t.tabHover, t.tab, "QTabBar::tab:hover:!selected", false);
  s.Read(t.tabBarLeft, "QTabWidget::tab-bar", "left");
  s.Read(t.tabHeight, "QTabBar::tab", "height");
  s.Read(t.tabMinWidth, "QTabBar::tab", "min-width");
  s.Read(t.tabMargin, "QTabBar::tab", "margin");
  s.Read(t.tabPadding, "QTabBar::tab", "padding", 1);

  s.Read(t.statusBar, "QStatusBar", "background-color");
  s.Read(t.statusBarLine, "QStatusBar", "border-top");
  return t;
}

}  // namespace velmora::style
