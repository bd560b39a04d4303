// velmora: the window. Start-up: the single-instance guard first, then the
// application object, the style, the title, the main window and the loop.
#include <QScreen>

#include <memory>
#include <string>

#include "app/application.h"
#include "graphics/core/picture_threads.h"
#include "icons/thread_setting.h"
#include "platform/copy_data.h"
#include "platform/instance_guard.h"
#include "ui/Unit1.h"
#include "velmora/version.h"

namespace {

// The guard's and the channel's name: the product name.
constexpr const char* kInstanceName = velmora::kProductName;

}  // namespace

int main(int argc, char** argv) {
  // A copy started while another runs in this user's session ends at once,
  // silently and with status 0; so does one that cannot make the guard.
  std::string sessionFolder;
  if (velmora::platform::SessionFolder(sessionFolder) != 0) return 0;
  if (velmora::platform::AcquireInstanceGuard(sessionFolder, kInstanceName) !=
      velmora::platform::GuardResult::Acquired)
    return 0;

  velmora::SetPictureThreads(velmora::ReadThreadSetting());
  velmora::TApplication application(argc, argv);
  application.TrySetStyle(QStringLiteral("Sapphire Kamri"), true);
  application.SetTitle(QString::fromUtf8(velmora::kProductName));

  auto form = std::make_unique<velmora::TForm1>();
  velmora::Form1 = form.get();
  form->FormCreate();
  // Without the channel the window still works; only other programs cannot
  // hand it a file.
  (void)form->StartCopyDataChannel(velmora::platform::CopyDataSocketPath(sessionFolder, kInstanceName));

  // First placement: centred in the screen's work area.
  if (const QScreen* screen = form->screen()) form->move(screen->availableGeometry().center() - form->rect().center());
  form->show();
  application.exec();
  // The guard's lock goes with the process.
  return 0;
}
