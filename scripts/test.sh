#!/usr/bin/env bash
# Builds everything and runs every test, then builds the core again with
# AddressSanitizer + UndefinedBehaviorSanitizer and runs the core tests, then
# runs the tests of the threaded code under ThreadSanitizer, builds the
# Windows programs and tests them under Wine, builds the core and velmora-cli
# for i686 Linux and tests them under qemu-i386, builds and checks the Debian
# package and the Windows installers, and ends with a short fuzz pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_GUI=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L core

# The code that runs on several threads (two-thread generation, the
# pipelined PNG reader, the window's copy-data channel) under
# ThreadSanitizer: the tests labelled "threads". Qt itself is not
# instrumented, so the channel's tests check the project's own code only.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=thread
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads

# The Windows programs: the shipped i686 build checked structurally, the core
# tests and velmora-cli.exe against the Linux velmora-cli under Wine (a fresh
# prefix, removed afterwards).
JOBS=$jobs bash scripts/test-windows.sh build/cli/velmora-cli

# The 32-bit code under emulation: the core, its tests and velmora-cli built
# for i686 Linux and run with qemu-i386: the core tests, velmora-cli byte for
# byte against the x86_64 program, and the largest picture in the 2 GiB
# address space of a 32-bit Windows program (tests/i686/run.sh).
JOBS=$jobs bash tests/i686/run.sh build/cli/velmora-cli

# The Debian package as a user installs it: scripts/package.sh builds it, the
# .deb is unpacked into a temporary root and checked there (icons and sets
# byte for byte, man pages, validators, lintian, completion).
bash tests/package/test.sh

# The Windows zip and installer: built and checked, then installed and
# removed silently under Wine, per user and per machine, the installed
# velmora-cli.exe writing the Linux program's bytes (tests/package/windows.sh).
bash tests/package/windows.sh build/cli/velmora-cli

# A short fuzz pass: every libFuzzer target for 15 s with clang's
# AddressSanitizer + UndefinedBehaviorSanitizer (see docs/DEVELOPING.md for long runs).
# Crashes, sanitizer reports and leaks fail it. One input may take 60 s here:
# the machine is shared and slow inputs that are known and tracked (huge
# declared JPEG pictures, tests/data/regressions/*/open) would otherwise fail
# the run by the machine's load rather than by a fault; long runs use 10 s.
FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-60} bash scripts/fuzz.sh -s 15
