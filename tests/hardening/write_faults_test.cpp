// Write faults during generation: a full disk, the folder removed mid-run, a
// read-only file among the names. The run stops at that size with the
// described error, the files written before stay intact, and no file is left
// that claims to be a complete icon when it is not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "graphics/core/errors.h"
#include "graphics/png/image.h"
#include "icons/generate.h"
#include "icons/presets.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// A picture of noise, so that the larger sizes make files of a few hundred
// kilobytes (a full disk is then met in the middle of a file).
const TPngImage& NoisePicture() {
  static const TPngImage picture = [] {
    std::mt19937 random(7);
    Bytes samples(256 * 256 * 3);
    for (std::uint8_t& s : samples) s = static_cast<std::uint8_t>(random());
    TPngImage p;
    p.LoadFromBytes(test::SimplePng(256, 256, 2, samples));
    return p;
  }();
  return picture;
}

std::string Name(int n) { return std::to_string(n) + "x" + std::to_string(n) + ".png"; }

// The files a healthy run writes for the sizes, by edge length.
std::map<int, Bytes> Reference(std::span<const int> sizes) {
  test::TempDir dir;
  TSurface work;
  GenerateIconSet(NoisePicture(), dir.Path() + "/", sizes, work);
  std::map<int, Bytes> files;
  for (const int n : sizes) files[n] = test::ReadFile(dir.File(Name(n)));
  return files;
}

struct RunResult {
  std::string failureKind;  // "EWriteError", "EFCreateError", ... or "" when it ran through
  std::string text;         // what the error box shows
  std::vector<std::string> log, written;
};

RunResult Generate(const std::string& folder, std::span<const int> sizes, int threads,
             std::function<void(const std::string&)> afterWrite = {}) {
  RunResult run;
  GenerationSink sink;
  sink.log = [&](std::string_view line) { run.log.emplace_back(line); };
  sink.written = [&](const std::string& file) {
    run.written.push_back(file);
    if (afterWrite) afterWrite(file);
  };
  TSurface work;
  try {
    GenerateIconSet(NoisePicture(), folder, sizes, work, sink, GenerationOptions{threads});
  } catch (const EWriteError& e) {
    run = {"EWriteError", ErrorText(e), run.log, run.written};
  } catch (const EFCreateError& e) {
    run = {"EFCreateError", ErrorText(e), run.log, run.written};
  } catch (const std::exception& e) {
    run = {typeid(e).name(), ErrorText(e), run.log, run.written};
  }
  return run;
}

// Every file in the folder is one of the reference files, byte for byte:
// nothing incomplete is left under an icon's name.
void ExpectOnlyCompleteFiles(const std::string& folder, const std::map<int, Bytes>& reference,
                             std::initializer_list<int> present) {
  std::set<std::string> expected;
  for (const int n : present) expected.insert(Name(n));
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_symlink()) continue;
    found.insert(entry.path().filename().string());
  }
  EXPECT_EQ(found, expected);
  for (const int n : present) EXPECT_EQ(test::ReadFile(folder + "/" + Name(n)), reference.at(n)) << Name(n) << " changed";
}

class WriteFaults : public testing::TestWithParam<int> {};  // the number of threads

// A small file system of its own, unmounted when the test ends.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& where, std::size_t bytes) : where_(where) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("velmora-test", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
    else error_ = errno;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  int Error() const { return error_; }

 private:
  std::string where_;
  bool mounted_ = false;
  int error_ = 0;
};

constexpr int kOsx[] = {16, 32, 128, 256, 512, 1024};

TEST_P(WriteFaults, FullDiskStopsTheRunAndRemovesTheIncompleteFile) {
  const std::map<int, Bytes> reference = Reference(kOsx);
  // Room for the files of 16, 32 and 128 and half of the file of 256, in
  // whole pages as the file system counts them.
  const auto pages = [](std::size_t bytes) { return (bytes + 4095) / 4096 * 4096; };
  const std::size_t room = pages(reference.at(16).size()) + pages(reference.at(32).size()) +
                           pages(reference.at(128).size()) + pages(reference.at(256).size() / 2);
  ASSERT_LT(reference.at(128).size(), reference.at(256).size() / 2);

  test::TempDir dir;
  const SmallFileSystem disk(dir.Path(), room);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(disk.Error())
                 << "; a loop file system needs the same privilege); the full disk is covered through /dev/full below";
  }
  const RunResult run = Generate(dir.Path() + "/", kOsx, GetParam());
  EXPECT_EQ(run.failureKind, "EWriteError");
  EXPECT_EQ(run.text, "Cannot write file \"" + dir.File(Name(256)) +
                          "\". No space left on device; the incomplete file was removed.");
  EXPECT_EQ(run.log, (std::vector<std::string>{"16*16", "32*32", "128*128", "256*256"}));
  EXPECT_EQ(run.written.size(), 3u);
  ExpectOnlyCompleteFiles(dir.Path(), reference, {16, 32, 128});
}

TEST_P(WriteFaults, FullDeviceAmongTheNamesStopsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::map<int, Bytes> reference = Reference(WindowsSizes);
  test::TempDir dir;
  fs::create_symlink("/dev/full", dir.File(Name(48)));
  const RunResult run = Generate(dir.Path() + "/", WindowsSizes, GetParam());
  EXPECT_EQ(run.failureKind, "EWriteError");
  // A device is never removed, so the message does not say so.
  EXPECT_EQ(run.text, "Cannot write file \"" + dir.File(Name(48)) + "\". No space left on device.");
  EXPECT_EQ(run.written.size(), 2u);
  EXPECT_TRUE(fs::exists("/dev/full"));
  ExpectOnlyCompleteFiles(dir.Path(), reference, {16, 32});
}

TEST_P(WriteFaults, FolderRemovedMidRun) {
  test::TempDir parent;
  const std::string folder = parent.File("icons");
  fs::create_directory(folder);
  const RunResult run = Generate(folder + "/", kOsx, GetParam(), [&](const std::string&) { fs::remove_all(folder); });
  EXPECT_EQ(run.failureKind, "EFCreateError");
  EXPECT_EQ(run.text, "Cannot create file \"" + folder + "/" + Name(32) + "\". No such file or directory.");
  EXPECT_EQ(run.log, (std::vector<std::string>{"16*16", "32*32"}));
  EXPECT_EQ(run.written.size(), 1u);
  // Nothing recreated the folder or wrote a later size anywhere.
  EXPECT_FALSE(fs::exists(folder));
}

// The read-only file case needs a user that permissions apply to: as root
// the run goes to a child process that takes the identity of "nobody".
TEST_P(WriteFaults, ReadOnlyFileAmongTheNamesStopsTheRunAndKeepsIt) {
  const std::map<int, Bytes> reference = Reference(WindowsSizes);
  test::TempDir dir;
  const std::string readOnly = dir.File(Name(48));
  const Bytes old = {'o', 'l', 'd'};
  test::WriteFile(readOnly, old);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  RunResult run;
  if (::geteuid() != 0) {
    run = Generate(dir.Path() + "/", WindowsSizes, GetParam());
  } else {
    fs::permissions(dir.Path(), fs::perms::all);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      const RunResult r = Generate(dir.Path() + "/", WindowsSizes, GetParam());
      const std::string report = r.failureKind + "\n" + r.text + "\n" + std::to_string(r.written.size());
      const bool sent = ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
      ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot take another user's identity here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    const std::size_t a = report.find('\n'), b = report.rfind('\n');
    ASSERT_NE(a, b);
    run.failureKind = report.substr(0, a);
    run.text = report.substr(a + 1, b - a - 1);
    run.written.resize(std::stoul(report.substr(b + 1)));
  }
  EXPECT_EQ(run.failureKind, "EFCreateError");
  EXPECT_EQ(run.text, "Cannot create file \"" + readOnly + "\". Permission denied.");
  EXPECT_EQ(run.written.size(), 2u);
  EXPECT_EQ(test::ReadFile(dir.File(Name(16))), reference.at(16));
  EXPECT_EQ(test::ReadFile(dir.File(Name(32))), reference.at(32));
  EXPECT_EQ(test::ReadFile(readOnly), old) << "the read-only file must keep its content";
  EXPECT_FALSE(fs::exists(dir.File(Name(256))));
}

INSTANTIATE_TEST_SUITE_P(Threads, WriteFaults, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "threads_" + std::to_string(info.param); });

}  // namespace
}  // namespace velmora
