// The window procedure of a window class whose windows are C++ objects: the
// object passed to CreateWindowExW as its creation parameter is kept in the
// window's GWLP_USERDATA and gets the window's messages, from WM_NCCREATE to
// WM_NCDESTROY, through T::Message(message, wParam, lParam). Each message
// passes an exception boundary (AtBoundary).
#pragma once

#include <windows.h>

#include "ui-win32/boxes.h"

namespace velmora::winui {

// A window class of the program's own: its procedure and name, the arrow
// cursor, nothing else yet. The caller adds what its class needs (icons)
// and registers it.
inline WNDCLASSEXW WindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  return windowClass;
}

template <class T>
class BaseWindow {
 public:
  HWND Handle() const { return window_; }

  // The procedure to register the window class with.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      if (created != nullptr) static_cast<BaseWindow*>(created)->window_ = window;
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return T::Unattached(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      self->Detach();
      return DefWindowProcW(window, message, wParam, lParam);
    }
    return AtBoundary<LRESULT>(0, [&] { return self->Message(message, wParam, lParam); });
  }

 protected:
  BaseWindow() = default;
  ~BaseWindow() { Detach(); }
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // The answer for a window whose object has gone (or never came).
  static LRESULT Unattached(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
  }

  // The window no longer reaches this object.
  void Detach() {
    if (window_ != nullptr && IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    window_ = nullptr;
  }

  HWND window_ = nullptr;
};

}  // namespace velmora::winui
