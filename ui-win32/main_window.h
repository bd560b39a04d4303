// The main window (Win32, window class form::kWindowClassName): its controls,
// built from the form table, and its handlers, which call the window session
// (form/window_session.h).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/window_session.h"
#include "ui-win32/base_window.h"
#include "ui-win32/picture_box.h"

namespace velmora::winui {

class MainWindow : public BaseWindow<MainWindow> {
 public:
  // Builds the window and its controls from the form table (form/form.h).
  // The window is not shown yet.
  MainWindow();
  ~MainWindow();

  // Controls, in the order the form table lists them.
  HWND StatusBar1 = nullptr;
  HWND Button1 = nullptr;
  HWND Edit_SoftVer = nullptr;
  HWND Button2 = nullptr;
  HWND PageControl1 = nullptr;
  HWND TabSheet1 = nullptr;
  HWND TabSheet2 = nullptr;
  HWND Label1 = nullptr;
  HWND GroupBox1 = nullptr;
  HWND RadioButton1 = nullptr;
  HWND RadioButton2 = nullptr;
  HWND RadioButton3 = nullptr;
  HWND RadioButton4 = nullptr;
  HWND RadioButton5 = nullptr;
  HWND Bevel1 = nullptr;
  HWND Button3 = nullptr;
  TImage* Image2 = nullptr;
  HWND Memo1 = nullptr;
  HWND GroupBox2 = nullptr;
  TImage* Image1 = nullptr;
  HWND Button4 = nullptr;

  // Runs once after construction, before the window is first shown: the
  // caption and the first tab's label, and drops taken from then on.
  void OnCreate();
  // Shows the window, centred, with the table's active control focused.
  void Show();

  void OnExit();         // Button1, "退出"
  void OnUpdateLink();   // Button2, "软件更新"
  void OnGenerate();     // Button3, "一键生成"
  void OnToolboxLink();  // Button4, "在线文本工具箱"

  // Opens every dropped name in drop order; stops at the first failure. The
  // drop is released also then.
  void OnDropFiles(HDROP drop);
  // Opens the file named in a copy-data request.
  void OnCopyData(const COPYDATASTRUCT& data);
  // Caption, then the session's load, then the preview. A failure
  // propagates to the caller.
  void OpenFile(const std::string& name);
  // Opens names (UTF-8) in order as a drop of them does: stops at the first
  // failure.
  void OpenFiles(const std::vector<std::string>& names);

 private:
  friend class BaseWindow<MainWindow>;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildControls();
  // What a control of a row needs once it is made: a radio button's check,
  // a page's tab, a label's size, a memo's length limit.
  void FinishControl(const form::Control& row, HWND control, HWND parent, const std::wstring& text);
  HFONT Font(int pixelSize);
  void ShowPage(int index);
  void OpenLink(const char* prefix);
  // The session's preset from the checked radio button.
  void FollowPresetChoice();

  form::WindowSession session_;
  std::optional<std::string> testThrow_;  // see TestThrowText
  HWND activeControl_ = nullptr;
  std::map<int, HFONT> fonts_;  // by pixel height
  std::map<std::string, HWND, std::less<>> controls_;
  std::vector<std::unique_ptr<TImage>> images_;
  std::vector<HWND> pages_;
};

// The window class name as Win32 takes it.
const wchar_t* WindowClassName();

}  // namespace velmora::winui
