#include "ui-win32/boxes.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/unicode.h"
#include "ui-win32/controls.h"
#include "ui-win32/theme.h"

namespace velmora::winui {

namespace {

std::wstring& Title() {
  static std::wstring title;
  return title;
}

HWND& MainWindow() {
  static HWND window = nullptr;
  return window;
}

HWND ErrorBoxOwner() {
  if (HWND active = GetActiveWindow()) return active;
  return MainWindow() != nullptr && IsWindowVisible(MainWindow()) ? MainWindow() : nullptr;
}

// The information and error boxes are dialogs drawn in the window's theme,
// laid out as the system lays out its message boxes: the icon (if any) at
// the left, the text beside it wrapped to a width, one "OK" button centred
// below. In pixels:
constexpr int kBoxMargin = 12;
constexpr int kBoxGap = 12;            // between icon and text, and above the button
constexpr int kBoxTextWidth = 420;     // the widest a line of text grows
constexpr int kBoxButtonWidth = 75;
constexpr int kBoxButtonHeight = 23;

struct BoxContent {
  std::wstring caption;
  std::wstring text;
  bool stopIcon = false;
  HFONT font = nullptr;  // the system's message font
};

HFONT MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HWND BoxControl(HWND dialog, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, RECT place,
                HFONT font) {
  HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control != nullptr && font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// Makes the box's controls, sizes the box to them and centres it in the work
// area of the owner's screen (the primary screen without an owner).
void LayOutBox(HWND dialog, const BoxContent& box) {
  SetWindowTextW(dialog, box.caption.c_str());
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, box.font != nullptr ? static_cast<HGDIOBJ>(box.font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT text{0, 0, kBoxTextWidth, 0};
  DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);

  const int icon = box.stopIcon ? GetSystemMetrics(SM_CXICON) : 0;
  const int textLeft = kBoxMargin + (box.stopIcon ? icon + kBoxGap : 0);
  const int contentHeight = std::max<int>(icon, text.bottom);
  const int textTop = kBoxMargin + (contentHeight - static_cast<int>(text.bottom)) / 2;
  const int width = std::max<int>(textLeft + text.right + kBoxMargin, kBoxButtonWidth + 2 * kBoxMargin);
  const int buttonTop = kBoxMargin + contentHeight + kBoxGap;
  const int height = buttonTop + kBoxButtonHeight + kBoxMargin;

  if (box.stopIcon) {
    HWND iconControl = BoxControl(dialog, WC_STATICW, nullptr, SS_ICON, -1,
                                  RECT{kBoxMargin, kBoxMargin, kBoxMargin + icon, kBoxMargin + icon}, nullptr);
    SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
  }
  BoxControl(dialog, WC_STATICW, box.text.c_str(), SS_LEFT | SS_NOPREFIX, -1,
             RECT{textLeft, textTop, textLeft + text.right, textTop + text.bottom}, box.font);
  const int buttonLeft = (width - kBoxButtonWidth) / 2;
  HWND ok = BoxControl(dialog, WC_BUTTONW, L"OK", BS_OWNERDRAW | WS_TABSTOP, IDOK,
                       RECT{buttonLeft, buttonTop, buttonLeft + kBoxButtonWidth, buttonTop + kBoxButtonHeight},
                       box.font);
  StylePushButton(ok);

  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  const int frameWidth = frame.right - frame.left;
  const int frameHeight = frame.bottom - frame.top;
  HWND owner = GetWindow(dialog, GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - frameWidth) / 2,
               work.top + (work.bottom - work.top - frameHeight) / 2, frameWidth, frameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Enter presses OK; Escape and the close box send IDCANCEL, which OK's
  // answer ends too.
  SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
  SetFocus(ok);
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return AtBoundary<INT_PTR>(FALSE, [&]() -> INT_PTR {
    switch (message) {
      case WM_INITDIALOG:
        LayOutBox(dialog, *reinterpret_cast<const BoxContent*>(lParam));
        return FALSE;  // the focus is set
      case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(WindowBrush());
      case WM_CTLCOLORSTATIC:
        return static_cast<INT_PTR>(ControlColours(reinterpret_cast<HDC>(wParam)));
      case WM_DRAWITEM:
        DrawPushButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        return FALSE;
      default:
        return FALSE;
    }
  });
}

// Shows a box modally, owned by `owner` (disabled meanwhile), and returns
// once it is closed.
void ShowBox(HWND owner, const std::wstring& text, bool stopIcon) {
  // The sound the system's message box makes for its kind.
  MessageBeep(stopIcon ? MB_ICONERROR : MB_OK);
  BoxContent box{Title(), text, stopIcon, MessageFont()};
  // An empty dialog (class "#32770"): the controls are made at its start.
  struct alignas(4) Template {
    DLGTEMPLATE dialog;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
  } blank{};
  blank.dialog.style = DS_MODALFRAME | DS_NOIDLEMSG | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &blank.dialog, owner, BoxProc, reinterpret_cast<LPARAM>(&box));
  if (box.font != nullptr) DeleteObject(box.font);
}

}  // namespace

void SetApplicationTitle(const std::wstring& title) { Title() = title; }
const std::wstring& ApplicationTitle() { return Title(); }
void SetMainWindow(HWND window) { MainWindow() = window; }

void ShowInformation(HWND owner, const std::wstring& text) { ShowBox(owner, text, false); }

void ShowError(const std::string& text) { ShowBox(ErrorBoxOwner(), platform::WideText(text), true); }

void ShowStyleNotFound(const std::wstring& styleName) {
  const std::wstring text = L"Style '" + styleName + L"' not found";
  // The task dialog names its own button; it lives in the common controls 6
  // that the manifest asks for, so it is looked up rather than imported.
  using TaskDialogFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  auto taskDialog =
      controls != nullptr
          ? reinterpret_cast<TaskDialogFn>(reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
          : nullptr;
  if (taskDialog != nullptr) {
    const TASKDIALOG_BUTTON close{IDCLOSE, L"&Close"};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.cButtons = 1;
    config.pButtons = &close;
    config.nDefaultButton = IDCLOSE;
    if (SUCCEEDED(taskDialog(&config, nullptr, nullptr, nullptr))) return;
  }
  MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

}  // namespace velmora::winui
