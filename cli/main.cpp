// velmora-cli: the window's icon set generation from a shell, and an icon
// packager (.ico, .icns, Android and iOS sets) on top of it.
//
// Exit status: 0 when everything asked for was done, 1 on the first failure
// (its text on stderr, as the error box shows it) or when --check finds stale
// files, 2 on a usage error.
#include <string>

#include "cli/option_table.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/run.h"
#include "graphics/core/picture_threads.h"
#include "icons/thread_setting.h"
#include "platform/console.h"
#include "velmora/version.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  // UTF-8 arguments and output on every system (on Windows from the wide
  // command line, to the console through its wide API).
  const velmora::platform::ProgramArguments arguments(argc, argv);
  velmora::platform::ConsoleStreams console;
  const ParseResult parsed = ParseArguments(arguments.Arguments());
  if (parsed.options.help) {
    console.Print(UsageText() + "\n\n" + HelpText());
    return 0;
  }
  if (parsed.options.version) {
    console.Print(std::string("velmora-cli ") + velmora::kReleaseVersion + "\n");
    return 0;
  }
  if (!parsed.error.empty()) {
    console.PrintError("velmora-cli: " + parsed.error + "\n" + UsageText(parsed.options.command) + "\n");
    return 2;
  }
  velmora::SetPictureThreads(velmora::ReadThreadSetting());
  return Run(parsed.options, console.Out(), console.Err(), StderrIsTerminal());
}
