// The thread setting of the programs: read once at start-up and handed to the
// picture work with SetPictureThreads (graphics/core/picture_threads.h).
#pragma once

namespace velmora {

// The environment variable VELMORA_THREADS when it holds a whole number of
// at least 1 (1 forces single-threaded work; values above 1024 count as
// 1024), otherwise the number of cores. Reads the environment on every call:
// a program calls it once when it starts.
int ReadThreadSetting();

}  // namespace velmora
