#include "ui-win32/controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui-win32/theme.h"

namespace velmora::winui {

namespace {

// The subclass ids of the self-drawn controls.
enum SubclassId : UINT_PTR { kButtonSubclass = 1, kRadioSubclass, kGroupSubclass, kStatusSubclass, kPagesSubclass };

// What a self-drawn control remembers between messages.
struct ControlState {
  bool hover = false;
  int hoverTab = -1;
};

ControlState* StateOf(DWORD_PTR data) { return reinterpret_cast<ControlState*>(data); }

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

void FillSolid(HDC dc, const RECT& rect, style::Colour colour) {
  SetDCBrushColor(dc, ColorRef(colour));
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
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

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  ControlState& state = *StateOf(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, ButtonProc, kButtonSubclass);
    delete &state;
  } else if (TrackHover(window, message, state)) {
    InvalidateRect(window, nullptr, FALSE);
  }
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

LRESULT CALLBACK RadioProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  ControlState& state = *StateOf(data);
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, RadioProc, kRadioSubclass);
      delete &state;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintRadio(window, dc, state);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintRadio(window, reinterpret_cast<HDC>(wParam), state);
      return 0;
    default:
      break;
  }
  if (TrackHover(window, message, state)) InvalidateRect(window, nullptr, FALSE);
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (RedrawsAfter(message)) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  return result;
}

void PaintGroup(HWND window, HDC dc) {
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

LRESULT CALLBACK GroupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (ForwardsToForm(message)) return ForwardToForm(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, GroupProc, kGroupSubclass);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintGroup(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintGroup(window, reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      break;
  }
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_SETTEXT || message == WM_ENABLE) InvalidateRect(window, nullptr, FALSE);
  return result;
}

void PaintStatus(HWND window, HDC dc) {
  const Theme& theme = CurrentTheme();
  RECT client;
  GetClientRect(window, &client);
  FillSolid(dc, client, theme.statusBar);
  FillSolid(dc, RECT{0, 0, client.right, 1}, theme.statusBarLine);
}

LRESULT CALLBACK StatusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, StatusProc, kStatusSubclass);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintStatus(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      break;
  }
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

LRESULT CALLBACK PagesProc(HWND pages, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  ControlState& state = *StateOf(data);
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(pages, PagesProc, kPagesSubclass);
      delete &state;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(pages, &paint);
      PaintPages(pages, dc, state);
      EndPaint(pages, &paint);
      return 0;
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

LRESULT CALLBACK TabSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ForwardsToForm(message)) return ForwardToForm(window, message, wParam, lParam);
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(window, &client);
    FillSolid(reinterpret_cast<HDC>(wParam), client, CurrentTheme().window);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterControlClasses(HINSTANCE instance) {
  WNDCLASSEXW sheet{};
  sheet.cbSize = sizeof sheet;
  sheet.lpfnWndProc = TabSheetProc;
  sheet.hInstance = instance;
  sheet.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  sheet.lpszClassName = kTabSheetClass;
  RegisterClassExW(&sheet);

  WNDCLASSEXW image{};
  image.cbSize = sizeof image;
  image.lpfnWndProc = TImage::Proc;
  image.hInstance = instance;
  image.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  image.lpszClassName = kImageClass;
  RegisterClassExW(&image);
}

void StylePushButton(HWND button) { SetWindowSubclass(button, ButtonProc, kButtonSubclass, reinterpret_cast<DWORD_PTR>(new ControlState)); }

void StyleRadioButton(HWND radio) { SetWindowSubclass(radio, RadioProc, kRadioSubclass, reinterpret_cast<DWORD_PTR>(new ControlState)); }

void StyleGroupBox(HWND box) { SetWindowSubclass(box, GroupProc, kGroupSubclass, 0); }

void StyleStatusBar(HWND bar) { SetWindowSubclass(bar, StatusProc, kStatusSubclass, 0); }

void StylePageControl(HWND pages) { SetWindowSubclass(pages, PagesProc, kPagesSubclass, reinterpret_cast<DWORD_PTR>(new ControlState)); }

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

LRESULT ControlColours(HDC dc) {
  const Theme& theme = CurrentTheme();
  SetTextColor(dc, ColorRef(theme.text));
  SetBkColor(dc, ColorRef(theme.window));
  return reinterpret_cast<LRESULT>(WindowBrush());
}

TImage::TImage(HWND parent, int left, int top, int width, int height, bool visible) {
  window_ = CreateWindowExW(0, kImageClass, L"", WS_CHILD | (visible ? WS_VISIBLE : 0), left, top, width, height,
                            parent, nullptr, GetModuleHandleW(nullptr), this);
}

TImage::~TImage() {
  if (window_ != nullptr && IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

void TImage::SetGraphic(std::shared_ptr<const TGraphic> graphic) {
  graphic_ = std::move(graphic);
  previewValid_ = false;
  InvalidateRect(window_, nullptr, TRUE);
}

void TImage::Paint(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  const Theme& theme = CurrentTheme();
  FillSolid(dc, client, theme.window);  // until the first load the box shows its background
  if (!graphic_ || client.right <= 0 || client.bottom <= 0) return;
  if (!previewValid_ || preview_.Width() != client.right || preview_.Height() != client.bottom) {
    // A paint handler is no place for a box: it would come back with every
    // repaint. A picture that cannot be drawn leaves the box empty;
    // generation meets and reports the same failure.
    try {
      preview_ = TSurface(client.right, client.bottom, Rgb{theme.window.r, theme.window.g, theme.window.b});
      graphic_->StretchDraw(preview_);
    } catch (const std::exception&) {
      preview_ = TSurface();
    }
    previewValid_ = true;
  }
  if (preview_.Width() == 0) return;
  // A top-down 24-bit DIB: blue, green, red per pixel, rows padded to 4 bytes.
  const int width = preview_.Width();
  const int height = preview_.Height();
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = preview_.Row(y);
    std::uint8_t* to = bits.data() + stride * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK TImage::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TImage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (self != nullptr) {
        self->window_ = window;
        self->Paint(dc);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCHITTEST:
      // The picture takes no clicks of its own: they go to the box behind.
      return HTTRANSPARENT;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace velmora::winui
