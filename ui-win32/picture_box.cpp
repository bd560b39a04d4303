#include "ui-win32/picture_box.h"

#include <cstdint>
#include <vector>

#include "ui-win32/controls.h"
#include "ui-win32/theme.h"

namespace velmora::winui {

void TImage::Register(HINSTANCE instance) {
  const WNDCLASSEXW image = WindowClass(instance, kImageClass, Proc);
  RegisterClassExW(&image);
}

TImage::TImage(HWND parent, int left, int top, int width, int height, bool visible) {
  CreateWindowExW(0, kImageClass, L"", WS_CHILD | (visible ? WS_VISIBLE : 0), left, top, width, height, parent,
                  nullptr, GetModuleHandleW(nullptr), this);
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

LRESULT TImage::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return Unattached(window_, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  Paint(dc);
  EndPaint(window_, &paint);
  return 0;
}

LRESULT TImage::Unattached(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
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
