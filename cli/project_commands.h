// velmora-cli init and sync: the project file and the icons it names.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace velmora::cli {

// init: writes velmora.toml for the frameworks found in the project's
// folder. Returns 0, 1 on a failure (velmora.toml already there, a picture
// that does not load), 2 when PICTURE is not a file inside the project.
int RunInit(const Options& options, std::ostream& out, std::ostream& err);

// sync: writes, checks (--check) or lists (--dry-run) the icons of every
// target. Returns 0, 1 on a failure or stale files under --check, 2 on an
// error in the project file.
int RunSync(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace velmora::cli
