// The main window (Qt): its controls, built from the form table, and its
// handlers, which call the window session (form/window_session.h).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "form/window_session.h"
#include "platform/copy_data.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace velmora::ui {

class TBevel;
class TImage;
class CopyDataService;

class MainWindow : public QWidget {
 public:
  // Builds the window and its controls from the form table (form/form.h),
  // and wires the handlers.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The picture, output folder and preset the window works on.
  form::WindowSession& Session() { return session_; }

  // Controls, in the order the form table lists them.
  QStatusBar* StatusBar1;
  QPushButton* Button1;
  QLineEdit* Edit_SoftVer;
  QPushButton* Button2;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QLabel* Label1;
  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QRadioButton* RadioButton5;
  TBevel* Bevel1;
  QPushButton* Button3;
  TImage* Image2;
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox2;
  TImage* Image1;
  QPushButton* Button4;

  // Runs once after construction, before the window is first shown: the
  // window takes drops from then on.
  void OnCreate();

  void OnExit();          // Button1, "退出"
  void OnUpdateLink();    // Button2, "软件更新"
  void OnGenerate();      // Button3, "一键生成"
  void OnToolboxLink();   // Button4, "在线文本工具箱"

  // Opens every dropped name (UTF-8) in drop order; stops at the first
  // failure.
  void OnDropFiles(const std::vector<std::string>& names);
  // Delivers names as a drop of them is delivered: OnDropFiles runs from
  // the event loop once the current event has ended, a failure shown in the
  // error box.
  void PostDropFiles(const std::vector<std::string>& names);
  // Opens the file named in a copy-data request.
  void OnCopyData(const platform::CopyDataStruct& msg);
  // Caption, then the session's load, then the preview. A failure
  // propagates to the caller.
  void OpenFile(const std::string& name);

  // Serves the copy-data channel at a socket path from this window's event
  // loop. Returns 0 or an error code.
  int StartCopyDataChannel(const std::string& socketPath);
  CopyDataService* CopyDataChannel() const { return copyData_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  form::WindowSession session_;
  CopyDataService* copyData_ = nullptr;
};

}  // namespace velmora::ui
