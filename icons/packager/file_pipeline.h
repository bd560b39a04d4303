// Making the contents of a run's files on several threads while they are
// used in their planned order on the calling thread.
#pragma once

#include <functional>
#include <span>

#include "icons/packager/output_files.h"

namespace velmora {

// Makes each file's content (PlannedFile::content) and hands the file and
// its bytes to `use`, one file after another in plan order, always on the
// calling thread. With threads above 1, that many helper threads make the
// contents, the file `use` waits for first and otherwise the one of most
// pixels, so that the run does not end waiting for one long file; while
// the made but unused files hold 16 MiB, only the file waited for is
// started. The contents must be safe to make side by side.
//
// A failure stops the run where a one-by-one run would stop: when making
// file i fails (or `use` throws for it), every file before it has been
// used, none after it is, and the failure is rethrown once no helper runs.
void MakeInOrder(std::span<const PlannedFile> files, int threads,
                 const std::function<void(const PlannedFile&, Bytes)>& use);

// The helper threads for MakeInOrder: the picture threads when making the
// files takes long (slowFiles: the optimizer's), else a few, which keep up
// with the files' use and hold less memory.
int FileHelpers(bool slowFiles);

}  // namespace velmora
