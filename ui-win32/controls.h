// The window's controls as Win32 draws them in the theme (theme.h): native
// controls, painted by the program where the system's own drawing cannot
// take the style's colours and shapes, and the two control classes Win32
// does not have, the page of a page control and the picture holder.
#pragma once

#include <windows.h>

#include <memory>

#include "graphics/core/graphic.h"
#include "graphics/core/surface.h"

namespace velmora::winui {

// Registers the window classes "TTabSheet" (a page: it draws the window's
// background and passes its children's notifications on to the main window)
// and "TImage" (a picture holder).
void RegisterControlClasses(HINSTANCE instance);
inline constexpr const wchar_t* kTabSheetClass = L"TTabSheet";
inline constexpr const wchar_t* kImageClass = L"TImage";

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

// A picture holder: shows at most one picture (the session's). A shown
// holder draws its picture stretched over its whole area, by the picture
// kind's own rule, over the window's background; a hidden one (the work
// image of generation) only takes the work surface's size.
class TImage {
 public:
  TImage(HWND parent, int left, int top, int width, int height, bool visible);
  ~TImage();
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  HWND Handle() const { return window_; }
  // The picture shown; null until the first successful load.
  const TGraphic* Graphic() const { return graphic_.get(); }
  // Shows a new picture in place of the old one.
  void SetGraphic(std::shared_ptr<const TGraphic> graphic);

  // The window procedure of the class "TImage".
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void Paint(HDC dc);

  HWND window_ = nullptr;
  std::shared_ptr<const TGraphic> graphic_;
  // The preview last drawn, kept until the picture or the size changes;
  // empty when drawing failed.
  TSurface preview_;
  bool previewValid_ = false;
};

}  // namespace velmora::winui
