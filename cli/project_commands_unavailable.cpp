// init and sync in a build without project files (the Windows and i686
// builds: their TOML, JSON and XML libraries are not built there).
#include "cli/project_commands.h"

namespace velmora::cli {

namespace {

int Unavailable(const char* command, std::ostream& err) {
  err << "velmora-cli: " << command << " is not part of this build of velmora-cli (project files are not built in)\n";
  return 1;
}

}  // namespace

int RunInit(const Options&, std::ostream&, std::ostream& err) { return Unavailable("init", err); }
int RunSync(const Options&, std::ostream&, std::ostream& err) { return Unavailable("sync", err); }

}  // namespace velmora::cli
