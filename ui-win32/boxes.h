// The program's message boxes and the default failure handler.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "form/window_session.h"

namespace velmora::winui {

// The application title: the caption of the information and error boxes.
void SetApplicationTitle(const std::wstring& title);
const std::wstring& ApplicationTitle();

// The window that owns the error box when no window of the program is
// active (a hand-over from another program): the main window.
void SetMainWindow(HWND window);

// The information box: the application title, no icon, the text exactly as
// given, one "OK" button that Enter, Escape and the close box press; drawn in
// the window's theme, modal to its owner, centred in the work area of the
// owner's screen.
void ShowInformation(HWND owner, const std::wstring& text);

// The error box, owned by the active window: as the information box, with
// the stop icon and the text (UTF-8) as given.
void ShowError(const std::string& text);

// The dialog of a missing style: titled "Error", the error icon, the text
// "Style '<name>' not found" and one "&Close" button.
void ShowStyleNotFound(const std::wstring& styleName);

// Runs an event handler; a failure that escapes it ends it and is shown in
// the error box, and the program goes on. No exception leaves a window
// procedure.
template <class Handler>
void RunHandler(Handler&& handler) {
  form::RunHandler(std::forward<Handler>(handler), [](const std::string& text) { ShowError(text); });
}

// The body of a procedure the system calls back (a window or subclass
// procedure, an enumeration callback): runs it as a handler and returns what
// it returns, or `fallback` when a failure ended it (shown in the error box).
// Nothing thrown crosses the system's frames on the way back: the 32-bit
// build unwinds with DWARF tables, which cannot pass through system code.
template <class Result, class Body>
Result AtBoundary(Result fallback, Body&& body) noexcept {
  try {
    Result result = fallback;
    RunHandler([&] { result = body(); });
    return result;
  } catch (...) {
    // The error box itself failed: there is nothing left to show it with.
    return fallback;
  }
}

}  // namespace velmora::winui
