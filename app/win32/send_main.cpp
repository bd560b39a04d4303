// velmora-send FILE (Windows): hands a file name to the running Velmora
// window in a WM_COPYDATA message and waits until the window has handled it.
//
// Exit status: 0 when the window answered, 1 when no window could be reached,
// 2 on a usage error.
#include <iostream>
#include <string>
#include <string_view>

#include "app/send_text.h"
#include "form/window_class.h"
#include "platform/console.h"
#include "platform/copy_data.h"
#include "platform/file_io.h"
#include "velmora/version.h"

int main(int argc, char** argv) {
  const velmora::platform::ProgramArguments arguments(argc, argv);
  const velmora::platform::ConsoleStreams console;
  const auto args = arguments.Arguments();
  if (args.size() == 1 && (std::string_view(args[0]) == "--help" || std::string_view(args[0]) == "-h")) {
    std::cout << velmora::SendHelpText();
    return 0;
  }
  if (args.size() == 1 && std::string_view(args[0]) == "--version") {
    std::cout << velmora::SendVersionText();
    return 0;
  }
  if (args.size() != 1 || args[0][0] == '\0') {
    std::cerr << velmora::kSendUsage << "\n";
    return 2;
  }
  // The window opens a relative name against its own current folder; the
  // name is made absolute here so that it means the file the user named.
  const std::string name = velmora::platform::FullPath(args[0]);
  const auto data = velmora::platform::Utf16LeWithNul(name);
  std::int64_t result = 0;
  const std::string_view windowClass = velmora::form::kWindowClassName;
  if (const int error = velmora::platform::SendCopyData(std::u16string(windowClass.begin(), windowClass.end()), 0,
                                                        data, result);
      error != 0) {
    if (velmora::platform::IsNotFound(error))
      std::cerr << "velmora-send: no " << velmora::kProductName << " window is running\n";
    else
      std::cerr << "velmora-send: " << velmora::platform::SystemErrorText(error) << "\n";
    return 1;
  }
  return 0;
}
