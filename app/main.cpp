// velmora: the window. Start-up: the command line, the single-instance
// guard, then the application object, the style, the title, the main window,
// the files named on the command line and the loop.
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "graphics/core/picture_threads.h"
#include "icons/thread_setting.h"
#include "platform/copy_data.h"
#include "platform/file_io.h"
#include "platform/instance_guard.h"
#include "ui/main_window.h"
#include "velmora/version.h"

namespace {

// The guard's and the channel's name: the product name.
constexpr const char* kInstanceName = velmora::kProductName;

// How long a copy that found the guard taken waits for the running copy's
// channel, which opens only once its window is made.
constexpr auto kChannelWait = std::chrono::seconds(5);
constexpr auto kChannelRetry = std::chrono::milliseconds(50);

// Hands each name to the running copy, one request per name, each after the
// answer to the one before. Stops at the first name that cannot be handed
// over; this copy shows nothing either way.
void HandOver(const std::string& sessionFolder, const std::vector<std::string>& files) {
  const std::string socket = velmora::platform::CopyDataSocketPath(sessionFolder, kInstanceName);
  const auto giveUp = std::chrono::steady_clock::now() + kChannelWait;
  for (const std::string& file : files) {
    int error = velmora::platform::SendFileName(socket, file);
    while ((error == ENOENT || error == ECONNREFUSED) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(kChannelRetry);
      error = velmora::platform::SendFileName(socket, file);
    }
    if (error != 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const velmora::WindowCommandLine line = velmora::ParseWindowCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  switch (line.action) {
    case velmora::WindowCommandLine::Action::Help:
      std::printf("%s\n\n%s", velmora::kWindowUsage, velmora::WindowHelpText().c_str());
      return 0;
    case velmora::WindowCommandLine::Action::Version:
      std::printf("velmora %s\n", velmora::kReleaseVersion);
      return 0;
    case velmora::WindowCommandLine::Action::UsageError:
      std::fprintf(stderr, "velmora: %s\n%s\n", line.error.c_str(), velmora::kWindowUsage);
      return 2;
    case velmora::WindowCommandLine::Action::Run:
      break;
  }

  // A copy started while another runs in this user's session ends at once,
  // silently and with status 0, after handing its file names to the running
  // copy; so does one that cannot make the guard.
  std::string sessionFolder;
  if (velmora::platform::SessionFolder(sessionFolder) != 0) return 0;
  switch (velmora::platform::AcquireInstanceGuard(sessionFolder, kInstanceName)) {
    case velmora::platform::GuardResult::Acquired:
      break;
    case velmora::platform::GuardResult::AlreadyRunning:
      HandOver(sessionFolder, line.files);
      return 0;
    case velmora::platform::GuardResult::Failed:
      return 0;
  }

  if (const std::string reason = velmora::MissingDisplayReason(); !reason.empty()) {
    std::fprintf(stderr, "%s\n", velmora::NoDisplayMessage(reason).c_str());
    return velmora::kNoDisplayStatus;
  }

  velmora::SetPictureThreads(velmora::ReadThreadSetting());
  // Qt reads no option of its own from our command line: argv[0] only.
  int qtArgc = 1;
  std::unique_ptr<velmora::TApplication> application;
  {
    const velmora::PlatformStartGuard startGuard;
    application = std::make_unique<velmora::TApplication>(qtArgc, argv);
  }
  application->TrySetStyle(QStringLiteral("Sapphire Kamri"), true);
  application->SetTitle(QString::fromUtf8(velmora::kProductName));

  auto form = std::make_unique<velmora::ui::MainWindow>();
  form->OnCreate();
  // Without the channel the window still works; only other programs cannot
  // hand it a file.
  (void)form->StartCopyDataChannel(velmora::platform::CopyDataSocketPath(sessionFolder, kInstanceName));

  // First placement: centred in the screen's work area.
  if (const QScreen* screen = form->screen()) form->move(screen->availableGeometry().center() - form->rect().center());
  form->show();

  // The files named on the command line are opened as a drop of them: in
  // order, once the window is up, a failure shown in the error box ending
  // the list. Full names, as a drop gives them.
  if (!line.files.empty()) {
    std::vector<std::string> names;
    for (const std::string& file : line.files) names.push_back(velmora::platform::FullPath(file));
    form->PostDropFiles(names);
  }
  application->exec();
  // The guard's lock goes with the process.
  return 0;
}
