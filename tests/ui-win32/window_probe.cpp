// window_probe: what the end-to-end run reads of the running window and its
// boxes, through the Win32 API, under Wine or Windows.
//
//   window_probe form        "visible 0|1", "enabled 0|1", "caption <text>", "client <w> <h>", "origin <x> <y>" (the
//                            client area's top-left corner on the screen), "frame <l> <t>
//                            <r> <b>", "work <l> <t> <r> <b>" of the TForm1 window
//   window_probe memo        the lines of the hidden log, one per output line
//   window_probe tab         the index of the selected tab of the page control
//   window_probe box         "caption <text>", "icon 0|1", "text <text>" of the open
//                            message box of the program; status 1 when none is open
//   window_probe close-box   presses the box's OK button; status 1 when none is open
//   window_probe key-box KEY the key "return" or "escape" pressed in the open box (sent to its
//                            control with the focus); status 1 when none is open
//
// Texts are written as UTF-8. Status 2: usage, 1: the window or box is missing.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A window's text asked of the window itself: GetWindowTextW gives only the
// caption of another process's window, not an edit control's content.
std::wstring TextOf(HWND window) {
  const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

void Line(const std::string& text) { std::printf("%s\n", text.c_str()); }

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// The program's message box: a dialog captioned with the application title
// whose owner is the main window's thread.
HWND FindBox(HWND form) {
  const DWORD thread = GetWindowThreadProcessId(form, nullptr);
  HWND found = nullptr;
  struct Search {
    DWORD thread;
    HWND* found;
  } search{thread, &found};
  EnumWindows(
      [](HWND window, LPARAM param) {
        auto& s = *reinterpret_cast<Search*>(param);
        if (GetWindowThreadProcessId(window, nullptr) == s.thread && ClassOf(window) == L"#32770" &&
            IsWindowVisible(window)) {
          *s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view what = argc >= 2 ? argv[1] : L"";
  const std::wstring_view key = argc == 3 ? argv[2] : L"";
  HWND form = FindWindowW(L"TForm1", nullptr);
  const bool keyUsage = what == L"key-box" && (key == L"return" || key == L"escape");
  if ((argc != 2 || (what != L"form" && what != L"memo" && what != L"tab" && what != L"box" &&
                     what != L"close-box")) &&
      !keyUsage) {
    std::fprintf(stderr, "usage: window_probe form | memo | tab | box | close-box | key-box return|escape\n");
    return 2;
  }
  if (form == nullptr) {
    std::fprintf(stderr, "window_probe: no TForm1 window\n");
    return 1;
  }
  if (what == L"form") {
    RECT client{}, frame{}, work{};
    GetClientRect(form, &client);
    GetWindowRect(form, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("visible %d\n", IsWindowVisible(form) ? 1 : 0);
    std::printf("enabled %d\n", IsWindowEnabled(form) ? 1 : 0);
    Line("caption " + Utf8(TextOf(form)));
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    std::printf("origin %ld %ld\n", origin.x, origin.y);
    std::printf("frame %ld %ld %ld %ld\n", frame.left, frame.top, frame.right, frame.bottom);
    std::printf("work %ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
    return 0;
  }
  if (what == L"memo") {
    for (HWND child : Children(form)) {
      if (ClassOf(child) != L"Edit" || (GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE) == 0) continue;
      std::wstring text = TextOf(child);
      for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.replace(at, 2, L"\n");
      Line(Utf8(text));
      return 0;
    }
    return 1;
  }
  if (what == L"tab") {
    for (HWND child : Children(form)) {
      if (ClassOf(child) != L"SysTabControl32") continue;
      std::printf("%d\n", static_cast<int>(SendMessageW(child, TCM_GETCURSEL, 0, 0)));
      return 0;
    }
    return 1;
  }
  HWND box = FindBox(form);
  if (box == nullptr) return 1;
  if (what == L"close-box") {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (what == L"key-box") {
    // The box's own message loop hands the key to its dialog manager.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    HWND target = GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread) && thread.hwndFocus != nullptr
                      ? thread.hwndFocus
                      : box;
    const WPARAM vk = key == L"return" ? VK_RETURN : VK_ESCAPE;
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
    return 0;
  }
  Line("caption " + Utf8(TextOf(box)));
  bool icon = false;
  std::wstring text;
  for (HWND child : Children(box)) {
    if (ClassOf(child) != L"Static" || !IsWindowVisible(child)) continue;
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      // A box without an icon may keep an empty icon control.
      icon = icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (TextOf(child).size() > text.size()) {
      text = TextOf(child);
    }
  }
  std::printf("icon %d\n", icon ? 1 : 0);
  Line("text " + Utf8(text));
  return 0;
}
