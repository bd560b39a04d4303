// The single-instance guard and the per-session folder it lives in.
//
// One running copy per user session: the first copy takes an exclusive lock
// on a file in the session folder and keeps it for its whole life. The kernel
// drops the lock when the process ends, however it ends (also when killed),
// so a stale lock cannot keep a later copy out.
#pragma once

#include <string>
#include <string_view>

namespace velmora::platform {

// The folder for this user's session objects (the guard's lock file and the
// copy-data socket): $XDG_RUNTIME_DIR when it is set to an absolute folder
// that this user owns, else a private folder "velmora-<uid>" (mode 0700) in
// the system's temporary folder, created when missing and refused when it is
// not a real folder of this user with no access for others. Returns 0 and
// sets folder, or an error code.
int SessionFolder(std::string& folder);

enum class GuardResult {
  Acquired,        // this is the first copy; the guard is held until the process ends
  AlreadyRunning,  // another process holds the guard
  Failed,          // the guard could not be created
};

// Takes the guard "<folder>/<name>.lock". The lock's descriptor is kept open
// on purpose and closed on exec, so a program started from the window (the
// browser) does not inherit it. Calling it twice in one process gives
// AlreadyRunning the second time.
GuardResult AcquireInstanceGuard(const std::string& folder, std::string_view name);

}  // namespace velmora::platform
