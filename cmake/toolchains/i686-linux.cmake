# Cross-compiling for 32-bit x86 Linux with Debian's i686-linux-gnu compilers,
# against the i386 libraries that multiarch installs beside the amd64 ones
# (scripts/install-deps.sh). The programs run under qemu-i386 on a machine
# that cannot execute 32-bit code (tests/i686/run.sh): the same 32-bit
# arithmetic, pointer size and address-space limits as the shipped Windows
# i686 programs, on the portable code they share.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux.cmake \
#         -DVELMORA_GUI=OFF -DVELMORA_MODULES=OFF ...
#
# libgcc and libstdc++ are linked statically: the cross compiler's runtime is
# not on the i386 library path, and the programs then need only the i386 C
# library and the picture libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# Programs are the host's; libraries, headers and packages only the i386 ones
# (find_* look in lib/i386-linux-gnu before lib/).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH / /usr/i686-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# ctest runs the test programs through the emulator; QEMU_LD_PREFIX is unset,
# so the guest's loader and libraries are the multiarch ones in /lib and /usr/lib.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 CACHE FILEPATH "The runner of the i686 programs")

# Floating point in SSE2 registers, as on x86_64 (and in the mingw i686
# build, cmake/toolchains/mingw.cmake): the x87 unit's 80-bit intermediates
# round the resampling weights otherwise, and the icons differ in places.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
