// velmora-cli: the window's NxN.png set from a shell, the icon packager
// (containers and platform sets) and the icon doctor (--lint, --preview).
// Its options are declared once, in the option table (option_table.h).
//
// Exit status: 0 when everything asked for was done, 1 on the first failure
// (its text on stderr, as the error box shows it) or when --check finds stale
// files, 2 on a usage error.
#include <string>

#include "cli/option_table.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/project_commands.h"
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
    console.Print(UsageText(parsed.options.command) + "\n\n" + HelpText(parsed.options.command));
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
  switch (parsed.options.command) {
    case Command::Init: return RunInit(parsed.options, console.Out(), console.Err());
    case Command::Sync: return RunSync(parsed.options, console.Out(), console.Err());
    case Command::Icons: break;
  }
  return Run(parsed.options, console.Out(), console.Err(), StderrIsTerminal());
}
