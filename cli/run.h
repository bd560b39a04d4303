// velmora-cli's work once the command line is read: the NxN.png set and the
// packages, written, checked or listed.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace velmora::cli {

// Runs the options. Lines for files go to `out` (written, would be written,
// or stale); the summary line and failures go to `err`. Returns the exit
// status: 0 done, 1 a failure or stale files under --check.
int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace velmora::cli
