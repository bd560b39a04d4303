// The window's controls as Win32 draws them in the theme (theme.h): native
// controls, painted by the program where the system's own drawing cannot
// take the style's colours and shapes, and the page of a page control, a
// control class Win32 does not have.
#pragma once

#include <windows.h>

#include "ui-win32/style_sheet.h"


namespace velmora::winui {

// Registers the window classes "TTabSheet" (a page: it draws the window's
// background and passes its children's notifications on to the main window)
// and "TImage" (the picture box, picture_box.h).
void RegisterControlClasses(HINSTANCE instance);
inline constexpr const wchar_t* kTabSheetClass = L"TTabSheet";

// Self-drawn native controls. A push button is created BS_OWNERDRAW and
// drawn by DrawPushButton when its parent gets WM_DRAWITEM; the others draw
// themselves once styled. Group boxes pass their children's notifications on
// to the main window, as pages do.
void StylePushButton(HWND button);
void DrawPushButton(const DRAWITEMSTRUCT& item);
void StyleRadioButton(HWND radio);
void StyleGroupBox(HWND box);
void StyleStatusBar(HWND bar);
// A page control whose tabs are push buttons in the theme, placed from the
// left at the height the theme gives; a click on a tab selects it with the
// usual TCN_SELCHANGING / TCN_SELCHANGE notifications.
void StylePageControl(HWND pages);

// The answer to WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: the theme's text
// colour on the window's background.
LRESULT ControlColours(HDC dc);

// Fills a rectangle with one of the theme's colours.
void FillSolid(HDC dc, const RECT& rect, style::Colour colour);

}  // namespace velmora::winui
