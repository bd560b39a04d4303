#include "ui-win32/boxes.h"

#include <commctrl.h>

#include "platform/unicode.h"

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

}  // namespace

void SetApplicationTitle(const std::wstring& title) { Title() = title; }
const std::wstring& ApplicationTitle() { return Title(); }
void SetMainWindow(HWND window) { MainWindow() = window; }

void ShowInformation(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), Title().c_str(), MB_OK);
}

void ShowError(const std::string& text) {
  MessageBoxW(ErrorBoxOwner(), platform::WideText(text).c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
}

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
