# Cross-compiling for Windows with Debian's mingw-w64 compilers (posix
# thread model, so std::thread works).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake ...    the shipped 32-bit programs
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake ...  the 64-bit build the tests run
#
# Those two files set VELMORA_MINGW_ARCH and include this one. libgcc,
# libstdc++, winpthread and zlib are linked statically, so each program needs
# nothing beside it but Windows' own DLLs.
if(NOT VELMORA_MINGW_ARCH)
  set(VELMORA_MINGW_ARCH i686)
endif()
set(_triple ${VELMORA_MINGW_ARCH}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELMORA_MINGW_ARCH})
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib's static archive, never its DLL import library.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${_triple}/lib/libz.a CACHE FILEPATH "zlib for ${_triple}")
set(ZLIB_INCLUDE_DIR /usr/${_triple}/include CACHE PATH "zlib headers for ${_triple}")

# -static takes libgcc, libstdc++ and winpthread from their archives.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The 32-bit programs are large-address-aware: 64-bit Windows gives them
# 4 GiB instead of 2: a set of the largest picture (16384 x 16384) fails for
# want of memory in 2 GiB and is made in 3 (tests/i686/address_space.sh).
#
# Their floating point is done in SSE2 registers, as on x86_64: with the x87
# unit's 80-bit intermediates the resampling weights round otherwise and the
# 32-bit programs' icons differ from the 64-bit ones in places (shown by the
# i686 Linux build of the same code). Every x86 processor since 2001 has SSE2.
if(VELMORA_MINGW_ARCH STREQUAL "i686")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
  set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
  set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()
