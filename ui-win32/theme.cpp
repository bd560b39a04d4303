#include "ui-win32/theme.h"

#include <optional>
#include <string_view>

#include "platform/unicode.h"
#include "ui-win32/boxes.h"

namespace velmora::winui {

namespace {

// The resource type of the program's style sheets.
constexpr const wchar_t* kStyleResourceType = L"VCLSTYLE";

style::Colour System(int index) {
  const COLORREF c = GetSysColor(index);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

style::Ramp Plain(style::Colour c) { return style::Ramp{{{0.0, c}}}; }

Face SystemFace(int fill, int text) { return {Plain(System(fill)), System(text), System(COLOR_3DDKSHADOW)}; }

// The system's look: the look without the style, and the values a style
// sheet leaves out.
Theme SystemTheme() {
  Theme t;
  t.window = System(COLOR_BTNFACE);
  t.text = System(COLOR_BTNTEXT);
  t.radius = 0;
  t.groupBorder = System(COLOR_BTNSHADOW);
  t.groupTitle = t.text;
  t.groupMarginTop = 6;
  t.groupTitleLeft = 8;
  t.groupTitlePadding = 2;
  t.button = SystemFace(COLOR_BTNFACE, COLOR_BTNTEXT);
  t.buttonHover = t.button;
  t.buttonPressed = SystemFace(COLOR_BTNSHADOW, COLOR_BTNTEXT);
  t.buttonDisabled = SystemFace(COLOR_BTNFACE, COLOR_GRAYTEXT);
  t.buttonFocusBorder = System(COLOR_HIGHLIGHT);
  t.radioIndicator = 11;
  t.radioSpacing = 5;
  t.radioBorder = System(COLOR_BTNSHADOW);
  t.radioHoverBorder = System(COLOR_HIGHLIGHT);
  t.radioFill = System(COLOR_WINDOW);
  t.radioFocusText = t.text;
  t.radioChecked = style::Ramp{{{0.0, System(COLOR_WINDOWTEXT)},
                                {0.5, System(COLOR_WINDOWTEXT)},
                                {0.6, System(COLOR_WINDOW)},
                                {1.0, System(COLOR_WINDOW)}}};
  t.tab = t.button;
  t.tabSelected = SystemFace(COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
  t.tabHover = t.button;
  t.tabBarLeft = 4;
  t.tabHeight = 19;
  t.tabPadding = 10;
  t.tabMargin = 3;
  t.tabMinWidth = 48;
  t.statusBar = System(COLOR_BTNFACE);
  t.statusBarLine = System(COLOR_BTNSHADOW);
  return t;
}

struct Look {
  Theme theme = SystemTheme();
  HBRUSH brush = CreateSolidBrush(ColorRef(theme.window));
};

Look& Current() {
  static Look look;
  return look;
}

// The text of a style sheet resource, or nothing.
std::optional<std::string_view> ResourceText(HMODULE module, const wchar_t* name) {
  HRSRC info = FindResourceW(module, name, kStyleResourceType);
  if (info == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, info);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(data), SizeofResource(module, info));
}

struct Search {
  std::string wanted;
  std::optional<style::StyleSheet> found;
};

// Called back by the resource enumeration: an exception boundary; a failure
// ends the search.
BOOL CALLBACK OneStyle(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param) {
  return AtBoundary<BOOL>(FALSE, [&]() -> BOOL {
    auto* search = reinterpret_cast<Search*>(param);
    const auto text = ResourceText(module, name);
    if (!text || style::StyleNameOf(*text) != search->wanted) return TRUE;
    search->found = style::StyleSheet::Parse(*text);
    return search->found ? FALSE : TRUE;
  });
}

}  // namespace

const Theme& CurrentTheme() { return Current().theme; }

HBRUSH WindowBrush() { return Current().brush; }

bool TrySetStyle(const std::wstring& name, bool showErrorDialog) {
  Search search{platform::Utf8Text(name), std::nullopt};
  EnumResourceNamesW(GetModuleHandleW(nullptr), kStyleResourceType, OneStyle, reinterpret_cast<LONG_PTR>(&search));
  if (!search.found) {
    if (showErrorDialog) ShowStyleNotFound(name);
    return false;
  }
  Look& look = Current();
  look.theme = style::ThemeFromSheet(*search.found, SystemTheme());
  DeleteObject(look.brush);
  look.brush = CreateSolidBrush(ColorRef(look.theme.window));
  return true;
}

}  // namespace velmora::winui
