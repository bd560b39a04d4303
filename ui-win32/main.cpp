// velmora.exe: the window. Start-up: the single-instance guard first, then
// the style, the title, the main window and the message loop.
//
// velmora.exe FILE... opens the files as a drop of them would, in order,
// stopping at the first failure. When a copy already runs, the names go to
// it instead, one copy-data request each, and this copy ends at once with
// status 0 without showing anything.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "graphics/core/picture_threads.h"
#include "icons/thread_setting.h"
#include "platform/console.h"
#include "platform/copy_data.h"
#include "platform/file_io.h"
#include "platform/instance_guard.h"
#include "platform/unicode.h"
#include "form/window_class.h"
#include "graphics/core/errors.h"
#include "ui-win32/main_window.h"
#include "ui-win32/boxes.h"
#include "ui-win32/theme.h"
#include "velmora/version.h"

int main(int argc, char** argv) {
  // The names given on the command line, made absolute as the shell hands
  // over dropped files.
  const velmora::platform::ProgramArguments arguments(argc, argv);
  std::vector<std::string> names;
  for (const char* argument : arguments.Arguments()) names.push_back(velmora::platform::FullPath(argument));

  // A copy started while another runs in this logon session ends at once
  // with status 0; so does one that cannot make the mutex. The first copy
  // keeps the mutex until the system releases it at the process's end, also
  // when it is killed.
  switch (velmora::platform::AcquireInstanceGuard(velmora::kProductName)) {
    case velmora::platform::GuardResult::Acquired:
      break;
    case velmora::platform::GuardResult::AlreadyRunning: {
      // File names go to the running copy's window, one request each.
      const std::string_view windowClass = velmora::form::kWindowClassName;
      for (const std::string& name : names) {
        std::int64_t answer = 0;
        if (velmora::platform::SendCopyData(std::u16string(windowClass.begin(), windowClass.end()), 0,
                                            velmora::platform::Utf16LeWithNul(name), answer) != 0)
          break;
      }
      return 0;
    }
    case velmora::platform::GuardResult::Failed:
      return 0;
  }

  // The picture kinds decoded by the system's imaging component need COM on
  // this, the user-interface thread.
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  velmora::SetPictureThreads(velmora::ReadThreadSetting());

  velmora::winui::TrySetStyle(L"Sapphire Kamri", true);
  velmora::winui::SetApplicationTitle(velmora::platform::WideText(velmora::kProductName));

  int status = 0;
  try {
    velmora::winui::MainWindow form;
    form.OnCreate();
    velmora::winui::SetMainWindow(form.Handle());
    form.Show();
    if (!names.empty()) velmora::winui::RunHandler([&] { form.OpenFiles(names); });

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (form.Handle() != nullptr && IsDialogMessageW(form.Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  } catch (const std::exception& failure) {
    velmora::winui::ShowError(velmora::ErrorText(failure));
    status = 1;
  }
  CoUninitialize();
  return status;
}
