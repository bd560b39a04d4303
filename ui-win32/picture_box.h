// The picture box, window class "TImage": shows at most one picture (the
// session's). A shown box draws its picture stretched over its whole area,
// by the picture kind's own rule, over the window's background; a hidden one
// (the work image of generation) only takes the work surface's size.
#pragma once

#include <windows.h>

#include <memory>

#include "graphics/core/graphic.h"
#include "graphics/core/surface.h"
#include "ui-win32/base_window.h"

namespace velmora::winui {

inline constexpr const wchar_t* kImageClass = L"TImage";

class TImage : public BaseWindow<TImage> {
 public:
  // Registers the window class "TImage".
  static void Register(HINSTANCE instance);

  TImage(HWND parent, int left, int top, int width, int height, bool visible);

  // The picture shown; null until the first successful load.
  const TGraphic* Graphic() const { return graphic_.get(); }
  // Shows a new picture in place of the old one.
  void SetGraphic(std::shared_ptr<const TGraphic> graphic);

 private:
  friend class BaseWindow<TImage>;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  // A box whose object has gone draws nothing and takes no clicks.
  static LRESULT Unattached(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);

  std::shared_ptr<const TGraphic> graphic_;
  // The preview last drawn, kept until the picture or the size changes;
  // empty when drawing failed.
  TSurface preview_;
  bool previewValid_ = false;
};

}  // namespace velmora::winui
