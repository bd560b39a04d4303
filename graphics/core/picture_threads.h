// How many threads the picture library may use for one picture.
#pragma once

namespace velmora {

// At least 1; 1 keeps all work on the calling thread. Until set, the number
// of cores. The program's thread setting is applied here once at start-up
// (icons/thread_setting.h), before any picture is loaded.
int PictureThreads();
void SetPictureThreads(int threads);

}  // namespace velmora
