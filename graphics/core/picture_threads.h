// How many threads the picture work of this process may use: the readers
// (for one picture) and icon set generation.
#pragma once

namespace velmora {

// At least 1; 1 keeps all work on the calling thread. Until a program sets
// it, the number of cores. Each program sets it once at start-up from its
// own setting (icons/thread_setting.h), before any picture is loaded; a
// library never sets it by being linked.
int PictureThreads();
void SetPictureThreads(int threads);

}  // namespace velmora
