#include "ui-win32/Unit1.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "form/form.h"
#include "graphics/picture.h"
#include "icons/generate.h"
#include "icons/presets.h"
#include "links/link_settings.h"
#include "platform/copy_data.h"
#include "ui-win32/boxes.h"
#include "platform/unicode.h"
#include "ui-win32/theme.h"
#include "velmora/version.h"

namespace velmora {

std::wstring ProductCode;
std::wstring ProductTitle;
std::wstring SourceFolder;
TForm1* Form1 = nullptr;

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

// The size a label takes for its text: the table's width, widened only for
// a word longer than that (a host name has no break), and the height of its
// lines at that width, at least the table's height.
SIZE LabelSize(HWND label, const form::Rect& rect) {
  const std::wstring text = WindowText(label);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  int width = rect.width;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L' ', start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) {
      SIZE word{};
      GetTextExtentPoint32W(dc, text.data() + start, static_cast<int>(end - start), &word);
      width = std::max(width, static_cast<int>(word.cx) + 1);
    }
    start = end + 1;
  }
  RECT lines{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return SIZE{width, std::max(rect.height, static_cast<int>(lines.bottom))};
}

// Keeps the hidden work image at the size of the surface generation last
// made, also when a failure ends the run.
class WorkImageSize {
 public:
  explicit WorkImageSize(winui::TImage* image) : image_(image) {}
  ~WorkImageSize() {
    const TSurface& surface = image_->Surface();
    if (surface.Width() > 0)
      SetWindowPos(image_->Handle(), nullptr, 0, 0, surface.Width(), surface.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  WorkImageSize(const WorkImageSize&) = delete;
  WorkImageSize& operator=(const WorkImageSize&) = delete;

 private:
  winui::TImage* image_;
};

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

TForm1::TForm1() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  winui::RegisterControlClasses(instance);
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = Proc;
  form.hInstance = instance;
  form.hIcon = LoadIconW(instance, L"MAINICON");
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.lpszClassName = kFormClassName;
  RegisterClassExW(&form);

  const form::Form& table = form::MainForm();
  RECT frame{0, 0, table.clientWidth, table.clientHeight};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
  const std::wstring caption = platform::WideText(table.caption);
  window_ = CreateWindowExW(0, kFormClassName, caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw std::runtime_error("The main window cannot be created");
  BuildControls();
}

TForm1::~TForm1() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  for (auto& [size, font] : fonts_) DeleteObject(font);
  if (Form1 == this) Form1 = nullptr;
}

HFONT TForm1::Font(int pixelSize) {
  HFONT& font = fonts_[pixelSize];
  if (font == nullptr) font = WindowFont(form::MainForm(), pixelSize);
  return font;
}

void TForm1::BuildControls() {
  const form::Form& table = form::MainForm();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(table.font.pixelSize)), FALSE);
  int id = kFirstControlId;
  bool firstRadio = true;
  for (const form::Control& row : table.controls) {
    HWND parent = row.parent == table.name ? window_ : controls_.at(row.parent);
    const std::wstring text = platform::WideText(row.text);
    const form::Rect& r = row.rect;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0) |
                  (row.tabOrder != form::kNoTabStop ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    const wchar_t* windowClass = nullptr;
    switch (row.kind) {
      case form::Kind::StatusBar:
        windowClass = STATUSCLASSNAMEW;
        style |= CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
        break;
      case form::Kind::Button:
        windowClass = WC_BUTTONW;
        style |= BS_OWNERDRAW;
        break;
      case form::Kind::Edit:
        windowClass = WC_EDITW;
        style |= ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case form::Kind::Memo:
        windowClass = WC_EDITW;
        style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case form::Kind::Label:
        windowClass = WC_STATICW;
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case form::Kind::RadioButton:
        windowClass = WC_BUTTONW;
        // The first radio button starts the group; the checked one is its
        // only tab stop.
        style = (style & ~WS_TABSTOP) | BS_AUTORADIOBUTTON | (firstRadio ? WS_GROUP : 0) |
                (row.checked ? WS_TABSTOP : 0);
        firstRadio = false;
        break;
      case form::Kind::GroupBox:
        windowClass = WC_BUTTONW;
        style |= BS_GROUPBOX | WS_CLIPCHILDREN;
        exStyle |= WS_EX_CONTROLPARENT;
        break;
      case form::Kind::PageControl:
        windowClass = WC_TABCONTROLW;
        style |= WS_CLIPCHILDREN;
        exStyle |= WS_EX_CONTROLPARENT;
        break;
      case form::Kind::TabSheet:
        windowClass = winui::kTabSheetClass;
        style = (style & ~WS_VISIBLE) | WS_CLIPCHILDREN | (pages_.empty() ? WS_VISIBLE : 0);
        exStyle |= WS_EX_CONTROLPARENT;
        break;
      case form::Kind::Bevel:
        windowClass = WC_STATICW;
        style |= SS_ETCHEDHORZ;
        break;
      case form::Kind::Image: {
        auto image = std::make_unique<winui::TImage>(parent, r.left, r.top, r.width, r.height, row.visible);
        controls_[row.name] = image->Handle();
        if (row.name == "Image1") Image1 = image.get();
        if (row.name == "Image2") Image2 = image.get();
        images_.push_back(std::move(image));
        continue;
      }
    }
    // A control that ends a radio group starts the next group.
    if (row.kind != form::Kind::RadioButton && !firstRadio && parent == controls_.at("GroupBox1")) style |= WS_GROUP;
    HWND control = CreateWindowExW(exStyle, windowClass, row.kind == form::Kind::TabSheet ? L"" : text.c_str(), style,
                                   r.left, r.top, r.width, r.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
    if (control == nullptr) throw std::runtime_error("The control " + row.name + " cannot be created");
    controls_[row.name] = control;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(row.font ? row.font->pixelSize
                                                                              : table.font.pixelSize)),
                 FALSE);
    switch (row.kind) {
      case form::Kind::StatusBar: winui::StyleStatusBar(control); break;
      case form::Kind::Button: winui::StylePushButton(control); break;
      case form::Kind::RadioButton:
        winui::StyleRadioButton(control);
        if (row.checked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        break;
      case form::Kind::GroupBox: winui::StyleGroupBox(control); break;
      case form::Kind::PageControl: winui::StylePageControl(control); break;
      case form::Kind::TabSheet: {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        TabCtrl_InsertItem(parent, static_cast<int>(pages_.size()), &item);
        pages_.push_back(control);
        break;
      }
      case form::Kind::Label: {
        const SIZE size = LabelSize(control, r);
        SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case form::Kind::Memo: SendMessageW(control, EM_SETLIMITTEXT, 0, 0); break;
      default: break;
    }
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

void TForm1::FormCreate() {
  ProductCode = platform::WideText(kProductCode);
  ProductTitle = platform::WideText(kProductName);
  const std::wstring version = WindowText(Edit_SoftVer);
  SetWindowTextW(window_, (ProductTitle + version).c_str());
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = ProductTitle.data();
  TabCtrl_SetItem(PageControl1, 0, &item);
  DragAcceptFiles(window_, TRUE);
}

void TForm1::Show() {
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

void TForm1::Button1Click() { PostMessageW(window_, WM_CLOSE, 0, 0); }

void TForm1::OpenLink(const char* prefix) {
  const std::wstring address = platform::WideText(prefix) + ProductCode + WindowText(Edit_SoftVer);
  // The address opens in the default browser; the result is ignored on
  // purpose.
  ShellExecuteW(window_, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::Button2Click() { OpenLink(links::UpdateLinkPrefix); }

void TForm1::Button4Click() { OpenLink(links::ToolboxLinkPrefix); }

void TForm1::Button3Click() {
  if (SourceFolder.empty() || Image1->Graphic() == nullptr) {
    winui::ShowInformation(window_, L"空空如也");
    return;
  }
  // The radio buttons in the order of kAllPresets, as the form table lists them.
  const std::array<HWND, 5> radios = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
  GenerationSink sink;
  sink.log = [this](std::string_view line) {
    const int end = GetWindowTextLengthW(Memo1);
    SendMessageW(Memo1, EM_SETSEL, end, end);
    const std::wstring text = L"\r\n" + platform::WideText(line);
    SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  };
  const std::string folder = platform::Utf8Text(SourceFolder);
  WorkImageSize keepSize(Image2);
  // Synchronous on purpose: the window takes no input until the set is written.
  for (std::size_t i = 0; i < radios.size(); ++i) {
    if (SendMessageW(radios[i], BM_GETCHECK, 0, 0) != BST_CHECKED) continue;
    GenerateIconSet(*Image1->Graphic(), folder, PresetSizes(kAllPresets[i]), Image2->Surface(), sink);
  }
}

void TForm1::DropFiles(HDROP drop) {
  DropRelease release(drop);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The whole name, however long: the buffer is sized from its length.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
    OpenFile(name);
  }
}

void TForm1::CopyData(const COPYDATASTRUCT& data) {
  // A minimised window is left as it is.
  platform::CopyDataStruct request;
  request.dwData = data.dwData;
  request.cbData = data.cbData;
  if (data.lpData != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(data.lpData);
    request.data.assign(bytes, bytes + data.cbData);
  }
  const std::u16string text = platform::CopyDataText(request);
  OpenFile(std::wstring(text.begin(), text.end()));
}

void TForm1::OpenFile(const std::wstring& filename) {
  SetWindowTextW(window_, filename.c_str());
  const std::string name = platform::Utf8Text(filename);
  Image1->SetGraphic(LoadPicture(name));
  SourceFolder = platform::WideText(WindowFolderOf(name));
}

void TForm1::OpenFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) OpenFile(platform::WideText(name));
}

void TForm1::ShowPage(int index) {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    ShowWindow(pages_[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

LRESULT CALLBACK TForm1::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Message(message, wParam, lParam);
}

LRESULT TForm1::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control == nullptr || HIWORD(wParam) != BN_CLICKED) break;
      if (control == Button1) winui::RunHandler([this] { Button1Click(); });
      if (control == Button2) winui::RunHandler([this] { Button2Click(); });
      if (control == Button3) winui::RunHandler([this] { Button3Click(); });
      if (control == Button4) winui::RunHandler([this] { Button4Click(); });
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
      winui::DrawPushButton(*item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return winui::ControlColours(reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, winui::WindowBrush());
      return 1;
    }
    case WM_DROPFILES:
      winui::RunHandler([&] { DropFiles(reinterpret_cast<HDROP>(wParam)); });
      return 0;
    case WM_COPYDATA:
      // The answer (0) goes back after the handler and any box it showed
      // have ended: the sender waits until then.
      winui::RunHandler([&] { CopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)); });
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

}  // namespace velmora
