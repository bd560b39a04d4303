// How many threads icon set generation may use.
#pragma once

namespace velmora {

// The thread count, decided once per process: the environment variable
// VELMORA_THREADS when it holds a whole number of at least 1 (1 forces the
// single-threaded run), otherwise the number of cores. Generation uses at
// most two (the calling thread and one encoder): more do not pay, since one
// picture is drawn and written in order.
int ConfiguredThreads();

}  // namespace velmora
