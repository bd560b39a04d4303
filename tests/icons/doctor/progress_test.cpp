// The progress line: shown on a terminal when a run lasts, never in a file
// or pipe.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/icons/doctor/doctor_fixtures.h"

namespace velmora {
namespace {

TEST(Progress, ALongRunShowsItOnATerminalOnlyAndWipesIt) {
  // A run of several seconds: a 2048 px master through the Lanczos filter
  // into every package.
  test::TempDir dir;
  test::WriteFile(dir.File("m.png"), test::RgbaPng(test::Disc(2048, 2048, 0.7, test::kBlueInk, test::kClear)));
  const std::string args = "--filter lanczos --ico a.ico --icns a.icns --android and --ios ios m.png";

  // Redirected: stderr holds the summary line alone.
  const auto start = std::chrono::steady_clock::now();
  const test::ProcessResult redirected = test::RunCli(args, dir.Path());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(redirected.status, 0) << redirected.err;
  EXPECT_EQ(redirected.err.find('\r'), std::string::npos);
  EXPECT_TRUE(redirected.err.starts_with("velmora-cli: wrote ")) << redirected.err;

  // On a terminal (script(1) gives the run one), the same run shows the line
  // and wipes it before the summary. A machine fast enough to finish within
  // the display's delay shows nothing, and that is right too.
  const test::ProcessResult terminal =
      test::RunShell("script -qec " + test::Quote(test::Quote(VELMORA_BINARY_DIR "/cli/velmora-cli") + " " + args +
                                                  " >/dev/null") +
                         " /dev/null",
                     dir.Path());
  ASSERT_EQ(terminal.status, 0) << terminal.out;
  if (seconds >= 2) {
    const std::size_t line = terminal.out.find("\rvelmora-cli: ");
    ASSERT_NE(line, std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find(" files, ", line), std::string::npos) << terminal.out;
    // Wiped: a carriage return, spaces, a carriage return, then the summary.
    const std::size_t summary = terminal.out.find("velmora-cli: wrote ");
    ASSERT_NE(summary, std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.substr(summary - 1, 1), "\r");
  }
}

}  // namespace
}  // namespace velmora
