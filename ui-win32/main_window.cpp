#include "ui-win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "form/form.h"
#include "icons/presets.h"
#include "links/link_settings.h"
#include "platform/copy_data.h"
#include "platform/unicode.h"
#include "ui-win32/boxes.h"
#include "ui-win32/controls.h"
#include "ui-win32/theme.h"
#include "velmora/version.h"

namespace velmora::winui {

namespace {

// Fixed single border: a caption with the system menu, minimise and close.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL, which the dialog keys send

HFONT MakeFont(const std::wstring& family, int pixelSize, BYTE charset) {
  return CreateFontW(-pixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
}

// The characters beyond ASCII of the form's texts: what the window's font
// must draw.
std::wstring ChineseTexts(const form::Form& table) {
  std::wstring sample;
  for (const form::Control& row : table.controls)
    for (wchar_t c : platform::WideText(row.text))
      if (c > 0x7F) sample += c;
  return sample;
}

// Whether a font has a glyph for every character of the sample (the system
// otherwise matches a name it does not know to some face without them).
bool DrawsAll(HFONT font, const std::wstring& sample) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(sample.size());
  const DWORD got = GetGlyphIndicesW(dc, sample.c_str(), static_cast<int>(sample.size()), glyphs.data(),
                                     GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return got != GDI_ERROR && std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
}

// The form's family, in the ANSI character set; when it cannot draw the
// window's Chinese texts, the first of the form's substitutes that can.
HFONT WindowFont(const form::Form& table, int pixelSize) {
  const std::wstring sample = ChineseTexts(table);
  HFONT font = MakeFont(platform::WideText(table.font.family), pixelSize, ANSI_CHARSET);
  if (DrawsAll(font, sample)) return font;
  for (const std::string& substitute : table.fontSubstitutes) {
    HFONT other = MakeFont(platform::WideText(substitute), pixelSize, DEFAULT_CHARSET);
    if (DrawsAll(other, sample)) {
      DeleteObject(font);
      return other;
    }
    DeleteObject(other);
  }
  return font;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The size a label takes for its text, by the form's rule.
SIZE LabelSize(HWND label, const form::Control& row) {
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  const form::Rect place = form::LabelRect(
      row.rect, row.text,
      [dc](std::string_view word) {
        const std::wstring text = platform::WideText(word);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
      },
      [dc, label](int width) {
        const std::wstring text = WindowText(label);
        RECT lines{0, 0, width, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return static_cast<int>(lines.bottom);
      });
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return SIZE{place.width, place.height};
}

// How a kind of row becomes a native control: its window class, the styles
// it adds to every child's, and the theme's subclass that draws it, if any.
// Picture boxes (Kind::Image) are objects of their own (picture_box.h).
struct NativeKind {
  form::Kind kind;
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
  void (*theme)(HWND control);
};

const NativeKind kNativeKinds[] = {
    {form::Kind::StatusBar, STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, StyleStatusBar},
    {form::Kind::Button, WC_BUTTONW, BS_OWNERDRAW, 0, StylePushButton},
    {form::Kind::Edit, WC_EDITW, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, nullptr},
    {form::Kind::Memo, WC_EDITW, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, nullptr},
    {form::Kind::Label, WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, nullptr},
    {form::Kind::RadioButton, WC_BUTTONW, BS_AUTORADIOBUTTON, 0, StyleRadioButton},
    {form::Kind::GroupBox, WC_BUTTONW, BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, StyleGroupBox},
    {form::Kind::PageControl, WC_TABCONTROLW, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, StylePageControl},
    {form::Kind::TabSheet, kTabSheetClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, nullptr},
    {form::Kind::Bevel, WC_STATICW, SS_ETCHEDHORZ, 0, nullptr},
};

const NativeKind& NativeKindOf(form::Kind kind) {
  for (const NativeKind& native : kNativeKinds)
    if (native.kind == kind) return native;
  throw std::logic_error("The form table has a kind of control the Win32 window cannot make");
}

// The test hook of the exception boundary: the value (UTF-8) of the
// environment variable VELMORA_TEST_THROW, when it is set. With it, a click on
// Button4 throws that text from the window procedure itself, outside the
// handlers' failure runner, so that only the procedure's boundary stands
// between the exception and the system; the end-to-end run under Wine checks
// that the error box shows it and the window goes on.
std::optional<std::string> TestThrowText() {
  const DWORD length = GetEnvironmentVariableW(L"VELMORA_TEST_THROW", nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring text(length, L'\0');
  text.resize(GetEnvironmentVariableW(L"VELMORA_TEST_THROW", text.data(), length));
  return platform::Utf8Text(text);
}

// Releases a drop however its handling ends.
class DropRelease {
 public:
  explicit DropRelease(HDROP drop) : drop_(drop) {}
  ~DropRelease() { DragFinish(drop_); }
  DropRelease(const DropRelease&) = delete;
  DropRelease& operator=(const DropRelease&) = delete;

 private:
  HDROP drop_;
};

}  // namespace

const wchar_t* WindowClassName() {
  static const std::wstring name = platform::WideText(form::kWindowClassName);
  return name.c_str();
}

MainWindow::MainWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterControlClasses(instance);
  WNDCLASSEXW form = WindowClass(instance, WindowClassName(), Proc);
  form.hIcon = LoadIconW(instance, L"MAINICON");
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  RegisterClassExW(&form);

  const form::Form& table = form::MainForm();
  RECT frame{0, 0, table.clientWidth, table.clientHeight};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
  const std::wstring caption = platform::WideText(table.caption);
  if (CreateWindowExW(0, WindowClassName(), caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this) == nullptr)
    throw std::runtime_error("The main window cannot be created");
  testThrow_ = TestThrowText();
  BuildControls();
}

MainWindow::~MainWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  for (auto& [size, font] : fonts_) DeleteObject(font);
}

HFONT MainWindow::Font(int pixelSize) {
  HFONT& font = fonts_[pixelSize];
  if (font == nullptr) font = WindowFont(form::MainForm(), pixelSize);
  return font;
}

void MainWindow::BuildControls() {
  const form::Form& table = form::MainForm();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(table.font.pixelSize)), FALSE);
  int id = kFirstControlId;
  bool firstRadio = true;
  for (const form::Control& row : table.controls) {
    HWND parent = row.parent == table.name ? window_ : controls_.at(row.parent);
    const form::Rect& r = row.rect;
    if (row.kind == form::Kind::Image) {
      auto image = std::make_unique<TImage>(parent, r.left, r.top, r.width, r.height, row.visible);
      controls_[row.name] = image->Handle();
      if (row.name == "Image1") Image1 = image.get();
      if (row.name == "Image2") Image2 = image.get();
      images_.push_back(std::move(image));
      continue;
    }
    const NativeKind& native = NativeKindOf(row.kind);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0) |
                  (row.tabOrder != form::kNoTabStop ? WS_TABSTOP : 0) | native.style;
    if (row.kind == form::Kind::RadioButton) {
      // The first radio button starts the group; the checked one is its
      // only tab stop.
      style = (style & ~WS_TABSTOP) | (firstRadio ? WS_GROUP : 0) | (row.checked ? WS_TABSTOP : 0);
      firstRadio = false;
    } else if (!firstRadio && parent == controls_.at("GroupBox1")) {
      // A control that ends a radio group starts the next group.
      style |= WS_GROUP;
    }
    // Only the first page shows at start.
    if (row.kind == form::Kind::TabSheet) style = (style & ~WS_VISIBLE) | (pages_.empty() ? WS_VISIBLE : 0);
    const std::wstring text = platform::WideText(row.text);
    HWND control = CreateWindowExW(native.exStyle, native.windowClass,
                                   row.kind == form::Kind::TabSheet ? L"" : text.c_str(), style, r.left, r.top,
                                   r.width, r.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)),
                                   instance, nullptr);
    if (control == nullptr) throw std::runtime_error("The control " + row.name + " cannot be created");
    controls_[row.name] = control;
    SendMessageW(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(Font(row.font ? row.font->pixelSize : table.font.pixelSize)), FALSE);
    if (native.theme != nullptr) native.theme(control);
    FinishControl(row, control, parent, text);
  }

  StatusBar1 = controls_.at("StatusBar1");
  Button1 = controls_.at("Button1");
  Edit_SoftVer = controls_.at("Edit_SoftVer");
  Button2 = controls_.at("Button2");
  PageControl1 = controls_.at("PageControl1");
  TabSheet1 = controls_.at("TabSheet1");
  TabSheet2 = controls_.at("TabSheet2");
  Label1 = controls_.at("Label1");
  GroupBox1 = controls_.at("GroupBox1");
  RadioButton1 = controls_.at("RadioButton1");
  RadioButton2 = controls_.at("RadioButton2");
  RadioButton3 = controls_.at("RadioButton3");
  RadioButton4 = controls_.at("RadioButton4");
  RadioButton5 = controls_.at("RadioButton5");
  Bevel1 = controls_.at("Bevel1");
  Button3 = controls_.at("Button3");
  Memo1 = controls_.at("Memo1");
  GroupBox2 = controls_.at("GroupBox2");
  Button4 = controls_.at("Button4");
  if (Image1 == nullptr || Image2 == nullptr) throw std::runtime_error("The form table lacks Image1 or Image2");
  TabCtrl_SetCurSel(PageControl1, 0);
  activeControl_ = controls_.at(table.activeControl);
}

void MainWindow::FinishControl(const form::Control& row, HWND control, HWND parent, const std::wstring& text) {
  switch (row.kind) {
    case form::Kind::RadioButton:
      if (row.checked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case form::Kind::TabSheet: {
      // The page's label is its page control's item.
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(text.c_str());
      TabCtrl_InsertItem(parent, static_cast<int>(pages_.size()), &item);
      pages_.push_back(control);
      break;
    }
    case form::Kind::Label: {
      const SIZE size = LabelSize(control, row);
      SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case form::Kind::Memo:
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no limit
      break;
    default:
      break;
  }
}

void MainWindow::OnCreate() {
  const std::wstring title = platform::WideText(kProductName);
  const std::wstring version = WindowText(Edit_SoftVer);
  SetWindowTextW(window_, (title + version).c_str());
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(title.c_str());
  TabCtrl_SetItem(PageControl1, 0, &item);
  DragAcceptFiles(window_, TRUE);
}

void MainWindow::Show() {
  // Centred in the work area of the primary screen.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT frame{};
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetFocus(activeControl_);
}

void MainWindow::OnExit() { PostMessageW(window_, WM_CLOSE, 0, 0); }

void MainWindow::OpenLink(const char* prefix) {
  const std::string address =
      form::WindowSession::LinkAddress(prefix, platform::Utf8Text(WindowText(Edit_SoftVer)));
  // The address opens in the default browser; the result is ignored on
  // purpose.
  ShellExecuteW(window_, nullptr, platform::WideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainWindow::OnUpdateLink() { OpenLink(links::UpdateLinkPrefix); }

void MainWindow::OnToolboxLink() { OpenLink(links::ToolboxLinkPrefix); }

void MainWindow::FollowPresetChoice() {
  // The radio buttons in the order of kAllPresets, as the form table lists them.
  const std::array<HWND, 5> radios = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
  std::optional<Preset> chosen;
  for (std::size_t i = 0; i < radios.size(); ++i)
    if (SendMessageW(radios[i], BM_GETCHECK, 0, 0) == BST_CHECKED) chosen = kAllPresets[i];
  session_.ChoosePreset(chosen);
}

void MainWindow::OnGenerate() {
  GenerationSink sink;
  sink.log = [this](std::string_view line) {
    const int end = GetWindowTextLengthW(Memo1);
    SendMessageW(Memo1, EM_SETSEL, end, end);
    const std::wstring text = L"\r\n" + platform::WideText(line);
    SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  };
  const auto workSize = [this](int width, int height) {
    SetWindowPos(Image2->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (!session_.Generate(sink, workSize)) ShowInformation(window_, platform::WideText(form::kNothingToGenerate));
}

void MainWindow::OnDropFiles(HDROP drop) {
  DropRelease release(drop);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The whole name, however long: the buffer is sized from its length.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
    // The name becomes UTF-8 here, once.
    OpenFile(platform::Utf8Text(name));
  }
}

void MainWindow::OnCopyData(const COPYDATASTRUCT& data) {
  // A minimised window is left as it is.
  platform::CopyDataStruct request;
  request.dwData = data.dwData;
  request.cbData = data.cbData;
  if (data.lpData != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(data.lpData);
    request.data.assign(bytes, bytes + data.cbData);
  }
  OpenFile(platform::Utf16ToUtf8(platform::CopyDataText(request)));
}

void MainWindow::OpenFile(const std::string& name) {
  SetWindowTextW(window_, platform::WideText(name).c_str());
  session_.OpenFile(name);
  Image1->SetGraphic(session_.Picture());
}

void MainWindow::OpenFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) OpenFile(name);
}

void MainWindow::ShowPage(int index) {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    ShowWindow(pages_[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

LRESULT MainWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control == nullptr || HIWORD(wParam) != BN_CLICKED) break;
      if (control == Button4 && testThrow_) throw std::runtime_error(*testThrow_);
      if (control == Button1) RunHandler([this] { OnExit(); });
      if (control == Button2) RunHandler([this] { OnUpdateLink(); });
      if (control == Button3) RunHandler([this] { OnGenerate(); });
      if (control == Button4) RunHandler([this] { OnToolboxLink(); });
      if (control == RadioButton1 || control == RadioButton2 || control == RadioButton3 || control == RadioButton4 ||
          control == RadioButton5)
        FollowPresetChoice();
      return 0;
    }
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lParam);
      if (note->hwndFrom == PageControl1 && note->code == static_cast<UINT>(TCN_SELCHANGE))
        ShowPage(TabCtrl_GetCurSel(PageControl1));
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_BUTTON) break;
      DrawPushButton(*item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColours(reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, WindowBrush());
      return 1;
    }
    case WM_DROPFILES:
      RunHandler([&] { OnDropFiles(reinterpret_cast<HDROP>(wParam)); });
      return 0;
    case WM_COPYDATA:
      // The answer (0) goes back after the handler and any box it showed
      // have ended: the sender waits until then.
      RunHandler([&] { OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)); });
      return 0;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace velmora::winui
