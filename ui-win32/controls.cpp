#include "ui-win32/controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui-win32/base_window.h"
#include "ui-win32/boxes.h"
#include "ui-win32/picture_box.h"
#include "ui-win32/theme.h"

namespace velmora::winui {

namespace {

// What a self-drawn control remembers between messages.
struct ControlState {
  bool hover = false;
  int hoverTab = -1;
};

// A kind of self-drawn control: how it paints itself whole (null: the
// system paints it), and the messages of its own. `message` hands on to
// DefSubclassProc what it does not take.
struct PaintedKind {
  void (*paint)(HWND window, HDC dc, const ControlState& state);
  LRESULT (*message)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlState& state);
};

// A self-drawn control's subclass data.
struct Painted {
  const PaintedKind* kind;
  ControlState state;
};

constexpr UINT_PTR kPaintedSubclass = 1;

// The subclass procedure of every self-drawn control: it ends the subclass
// with the window, and paints the control in the theme instead of the system
// (no background erased, WM_PAINT and WM_PRINTCLIENT drawn whole); the kind
// takes the rest. An exception boundary.
LRESULT CALLBACK PaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* control = reinterpret_cast<Painted*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, PaintedProc, kPaintedSubclass);
    delete control;
    return DefSubclassProc(window, message, wParam, lParam);
  }
  return AtBoundary<LRESULT>(0, [&]() -> LRESULT {
    const PaintedKind& kind = *control->kind;
    if (kind.paint != nullptr) {
      switch (message) {
        case WM_ERASEBKGND:
          return 1;
        case WM_PAINT: {
          PAINTSTRUCT paint;
          HDC dc = BeginPaint(window, &paint);
          kind.paint(window, dc, control->state);
          EndPaint(window, &paint);
          return 0;
        }
        case WM_PRINTCLIENT:
          kind.paint(window, reinterpret_cast<HDC>(wParam), control->state);
          return 0;
        default:
          break;
      }
    }
    return kind.message(window, message, wParam, lParam, control->state);
  });
}

void SubclassPainted(HWND window, const PaintedKind& kind) {
  SetWindowSubclass(window, PaintedProc, kPaintedSubclass, reinterpret_cast<DWORD_PTR>(new Painted{&kind, {}}));
}

// Asks for WM_MOUSELEAVE, so the hover look ends with the pointer's visit.
void TrackLeave(HWND window) {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
  TrackMouseEvent(&track);
}

// The messages a container passes on to the main window, which handles its
// children's clicks, notifications, drawing and colours.
bool ForwardsToForm(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return true;
    default:
      return false;
  }
}

LRESULT ForwardToForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
}

// A rounded rectangle filled top to bottom with a face's ramp, framed with
// its border colour.
void DrawFace(HDC dc, const RECT& rect, const Face& face, style::Colour border, int radius) {
  const int height = rect.bottom - rect.top;
  if (height <= 0 || rect.right <= rect.left) return;
  HRGN shape = CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, 2 * radius + 1,
                                  2 * radius + 1);
  SelectClipRgn(dc, shape);
  for (int y = 0; y < height; ++y) {
    const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
    FillSolid(dc, RECT{rect.left, rect.top + y, rect.right, rect.top + y + 1}, face.fill.At(t));
  }
  SelectClipRgn(dc, nullptr);
  SetDCBrushColor(dc, ColorRef(border));
  FrameRgn(dc, shape, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)), 1, 1);
  DeleteObject(shape);
}

void DrawCaption(HDC dc, HWND control, RECT rect, style::Colour colour, UINT format) {
  wchar_t text[256];
  const int length = GetWindowTextW(control, text, 256);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorRef(colour));
  DrawTextW(dc, text, length, &rect, format | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

// Native controls draw some state changes at once, outside WM_PAINT; after
// such a message the control is drawn again in the theme.
bool RedrawsAfter(UINT message) {
  switch (message) {
    case BM_SETCHECK:
    case BM_SETSTATE:
    case BM_CLICK:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_UPDATEUISTATE:
    case TCM_SETCURSEL:
      return true;
    default:
      return false;
  }
}

// Hover tracking shared by the self-drawn controls: true when the look changed.
bool TrackHover(HWND window, UINT message, ControlState& state) {
  if (message == WM_MOUSEMOVE && !state.hover) {
    state.hover = true;
    TrackLeave(window);
    return true;
  }
  if (message == WM_MOUSELEAVE) {
    state.hover = false;
    state.hoverTab = -1;
    return true;
  }
  return false;
}

// A push button is drawn by its parent (WM_DRAWITEM); it only follows the
// pointer.
LRESULT ButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlState& state) {
  if (TrackHover(window, message, state)) InvalidateRect(window, nullptr, FALSE);
  return DefSubclassProc(window, message, wParam, lParam);
}

void PaintRadio(HWND window, HDC dc, const ControlState& state) {
  const Theme& theme = CurrentTheme();
  RECT client;
  GetClientRect(window, &client);
  FillSolid(dc, client, theme.window);

  // The round indicator: the inside is `content` pixels across, in a
  // one-pixel ring; the checked mark is the theme's ramp from the centre out
  // to half the inside's width.
  const int content = theme.radioIndicator;
  const int outer = content + 2;
  const int top = (client.bottom - outer) / 2;
  const bool checked = Button_GetCheck(window) == BST_CHECKED;
  const double centre = outer / 2.0;
  const double ring = outer / 2.0;
  const style::Colour border = state.hover ? theme.radioHoverBorder : theme.radioBorder;
  for (int y = 0; y < outer; ++y) {
    for (int x = 0; x < outer; ++x) {
      const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      if (d > ring) continue;
      style::Colour colour = theme.radioFill;
      if (d > ring - 1.0) {
        colour = border;
      } else if (checked) {
        colour = theme.radioChecked.At(d / (content / 2.0));
      }
      SetPixel(dc, x, top + y, ColorRef(colour));
    }
  }
  RECT text = client;
  text.left = outer + theme.radioSpacing;
  const bool focused = GetFocus() == window;
  DrawCaption(dc, window, text, focused ? theme.radioFocusText : theme.text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

LRESULT RadioMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlState& state) {
  if (TrackHover(window, message, state)) InvalidateRect(window, nullptr, FALSE);
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (RedrawsAfter(message)) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  return result;
}

void PaintGroup(HWND window, HDC dc, const ControlState&) {
  const Theme& theme = CurrentTheme();
  RECT client;
  GetClientRect(window, &client);
  FillSolid(dc, client, theme.window);
  HRGN frame = CreateRoundRectRgn(0, theme.groupMarginTop, client.right + 1, client.bottom + 1, 2 * theme.radius + 1,
                                  2 * theme.radius + 1);
  SetDCBrushColor(dc, ColorRef(theme.groupBorder));
  FrameRgn(dc, frame, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)), 1, 1);
  DeleteObject(frame);

  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  if (length == 0) return;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  RECT measure{0, 0, 0, 0};
  DrawTextW(dc, title, length, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // The title sits on the frame's top line, on a strip of the background.
  const RECT strip{theme.groupTitleLeft, 0,
                   theme.groupTitleLeft + 2 * theme.groupTitlePadding + measure.right, measure.bottom};
  FillSolid(dc, strip, theme.window);
  RECT text = strip;
  text.left += theme.groupTitlePadding;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorRef(theme.groupTitle));
  DrawTextW(dc, title, length, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

LRESULT GroupMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlState&) {
  if (ForwardsToForm(message)) return ForwardToForm(window, message, wParam, lParam);
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_SETTEXT || message == WM_ENABLE) InvalidateRect(window, nullptr, FALSE);
  return result;
}

void PaintStatus(HWND window, HDC dc, const ControlState&) {
  const Theme& theme = CurrentTheme();
  RECT client;
  GetClientRect(window, &client);
  FillSolid(dc, client, theme.statusBar);
  FillSolid(dc, RECT{0, 0, client.right, 1}, theme.statusBarLine);
}

LRESULT StatusMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlState&) {
  return DefSubclassProc(window, message, wParam, lParam);
}

// Where each tab of a page control lies: from the theme's left offset, each
// as wide as its caption plus padding (at least the least width), with the
// margin above, below and after it.
std::vector<RECT> TabRects(HWND pages) {
  const Theme& theme = CurrentTheme();
  std::vector<RECT> rects;
  HDC dc = GetDC(pages);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pages, WM_GETFONT, 0, 0)));
  int left = theme.tabBarLeft;
  const int count = TabCtrl_GetItemCount(pages);
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    TabCtrl_GetItem(pages, i, &item);
    RECT measure{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The caption, at least the least width, with padding on both sides and
    // the border around.
    const int width = std::max(theme.tabMinWidth, static_cast<int>(measure.right)) + 2 * theme.tabPadding + 2;
    rects.push_back(RECT{left, theme.tabMargin, left + width, theme.tabMargin + theme.tabHeight + 2});
    left += width + theme.tabMargin;
  }
  SelectObject(dc, oldFont);
  ReleaseDC(pages, dc);
  return rects;
}

void PaintPages(HWND pages, HDC dc, const ControlState& state) {
  const Theme& theme = CurrentTheme();
  RECT client;
  GetClientRect(pages, &client);
  FillSolid(dc, client, theme.window);
  const std::vector<RECT> rects = TabRects(pages);
  const int selected = TabCtrl_GetCurSel(pages);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pages, WM_GETFONT, 0, 0)));
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const Face& face = i == selected ? theme.tabSelected : i == state.hoverTab ? theme.tabHover : theme.tab;
    DrawFace(dc, rects[i], face, face.border, theme.radius);
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    TabCtrl_GetItem(pages, i, &item);
    RECT inside = rects[i];
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorRef(face.text));
    DrawTextW(dc, text, -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

int TabAt(HWND pages, POINT point) {
  const std::vector<RECT> rects = TabRects(pages);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i)
    if (PtInRect(&rects[i], point)) return i;
  return -1;
}

// Selects a tab as a click on it does natively: the parent may refuse the
// change on TCN_SELCHANGING and learns of it by TCN_SELCHANGE.
void SelectTab(HWND pages, int index) {
  if (index < 0 || index == TabCtrl_GetCurSel(pages)) return;
  HWND parent = GetParent(pages);
  NMHDR note{pages, static_cast<UINT_PTR>(GetDlgCtrlID(pages)), static_cast<UINT>(TCN_SELCHANGING)};
  if (SendMessageW(parent, WM_NOTIFY, note.idFrom, reinterpret_cast<LPARAM>(&note)) != 0) return;
  TabCtrl_SetCurSel(pages, index);
  note.code = static_cast<UINT>(TCN_SELCHANGE);
  SendMessageW(parent, WM_NOTIFY, note.idFrom, reinterpret_cast<LPARAM>(&note));
}

LRESULT PagesMessage(HWND pages, UINT message, WPARAM wParam, LPARAM lParam, ControlState& state) {
  switch (message) {
    case WM_NCHITTEST: {
      // The drawn tabs take the clicks, not the native items' places (which
      // differ from them): elsewhere the pointer passes to what lies behind,
      // as it does natively beside the tabs.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(pages, &point);
      return TabAt(pages, point) >= 0 ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(pages);
      SelectTab(pages, TabAt(pages, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      InvalidateRect(pages, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int tab = TabAt(pages, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!state.hover) {
        state.hover = true;
        TrackLeave(pages);
      }
      if (tab != state.hoverTab) {
        state.hoverTab = tab;
        InvalidateRect(pages, nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      state.hover = false;
      state.hoverTab = -1;
      InvalidateRect(pages, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  const LRESULT result = DefSubclassProc(pages, message, wParam, lParam);
  if (RedrawsAfter(message)) InvalidateRect(pages, nullptr, FALSE);
  return result;
}

constexpr PaintedKind kPushButton{nullptr, ButtonMessage};
constexpr PaintedKind kRadioButton{PaintRadio, RadioMessage};
constexpr PaintedKind kGroupBox{PaintGroup, GroupMessage};
constexpr PaintedKind kStatusBar{PaintStatus, StatusMessage};
constexpr PaintedKind kPageControl{PaintPages, PagesMessage};

LRESULT CALLBACK TabSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return AtBoundary<LRESULT>(0, [&]() -> LRESULT {
    if (ForwardsToForm(message)) return ForwardToForm(window, message, wParam, lParam);
    if (message == WM_ERASEBKGND) {
      RECT client;
      GetClientRect(window, &client);
      FillSolid(reinterpret_cast<HDC>(wParam), client, CurrentTheme().window);
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  });
}

}  // namespace

void RegisterControlClasses(HINSTANCE instance) {
  const WNDCLASSEXW sheet = WindowClass(instance, kTabSheetClass, TabSheetProc);
  RegisterClassExW(&sheet);

  TImage::Register(instance);
}

void StylePushButton(HWND button) { SubclassPainted(button, kPushButton); }

void StyleRadioButton(HWND radio) { SubclassPainted(radio, kRadioButton); }

void StyleGroupBox(HWND box) { SubclassPainted(box, kGroupBox); }

void StyleStatusBar(HWND bar) { SubclassPainted(bar, kStatusBar); }

void StylePageControl(HWND pages) { SubclassPainted(pages, kPageControl); }

void DrawPushButton(const DRAWITEMSTRUCT& item) {
  const Theme& theme = CurrentTheme();
  HDC dc = item.hDC;
  FillSolid(dc, item.rcItem, theme.window);
  // The button's subclass repaints it when the pointer comes and goes.
  POINT cursor{};
  const bool hover = GetCursorPos(&cursor) && WindowFromPoint(cursor) == item.hwndItem;
  const Face& face = (item.itemState & ODS_DISABLED) ? theme.buttonDisabled
                     : (item.itemState & ODS_SELECTED) ? theme.buttonPressed
                     : hover                           ? theme.buttonHover
                                                       : theme.button;
  const style::Colour border = (item.itemState & ODS_FOCUS) ? theme.buttonFocusBorder : face.border;
  RECT rect = item.rcItem;
  rect.right -= 1;
  rect.bottom -= 1;
  DrawFace(dc, rect, face, border, theme.radius);
  DrawCaption(dc, item.hwndItem, item.rcItem, face.text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void FillSolid(HDC dc, const RECT& rect, style::Colour colour) {
  SetDCBrushColor(dc, ColorRef(colour));
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

LRESULT ControlColours(HDC dc) {
  const Theme& theme = CurrentTheme();
  SetTextColor(dc, ColorRef(theme.text));
  SetBkColor(dc, ColorRef(theme.window));
  return reinterpret_cast<LRESULT>(WindowBrush());
}

}  // namespace velmora::winui
