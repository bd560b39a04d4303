// How many threads icon set generation may use.
#pragma once

namespace velmora {

// The thread count, decided once per process: the environment variable
// VELMORA_THREADS when it holds a whole number of at least 1 (1 forces the
// single-threaded run), otherwise the number of cores. Generation uses at
// most two (the calling thread and one encoder): more do not pay, since one
// picture is drawn and written in order. The same count is given to the
// picture readers (SetPictureThreads) when the program starts.
int ConfiguredThreads();

}  // namespace velmora
