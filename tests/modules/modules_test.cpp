// The optional modules: velmora-cli links no SVG, WebP or font library,
// opens a module only for a master that needs it, and fails such a master with the
// missing library and its package named when the module cannot be opened,
// writing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const std::string kCli = VELMORA_BINARY_DIR "/cli/velmora-cli";

// velmora-cli run with its modules looked for in `moduleFolder`.
test::ProcessResult RunWithModules(const std::string& moduleFolder, const std::string& args, const std::string& cwd) {
  return test::RunShell("VELMORA_MODULE_DIR=" + test::Quote(moduleFolder) + " " + test::Quote(kCli) + " " + args, cwd);
}

TEST(OptionalModules, TheProgramLinksNoLibraryOfAModule) {
  const test::ProcessResult r = test::RunShell("readelf -d " + test::Quote(kCli));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* library :
       {"librsvg", "libcairo", "libglib", "libgobject", "libgio", "libwebp", "libpango", "libfreetype", "libfontconfig"})
    EXPECT_EQ(r.out.find(library), std::string::npos) << library << " is linked:\n" << r.out;
}

TEST(OptionalModules, AMasterWhoseModuleCannotBeOpenedFailsAndWritesNothing) {
  test::TempDir empty;
  const struct {
    const char* master;
    const char* folder;    // where the modules are looked for
    const char* expected;  // in the message, after "<FEATURE> support cannot be loaded: "
  } rows[] = {
      // No module at all: the module's own file is named, and its package.
      {"logo.svg", "", "velmora-svg.so: cannot open shared object file"},
      {"disc.webp", "", "velmora-webp.so: cannot open shared object file"},
      // A module whose library is missing: that library is named, and the
      // packages of the libraries the module needs.
      {"logo.svg", VELMORA_BROKEN_MODULES,
       "libvelmora-absent.so: cannot open shared object file: No such file or directory (a library needed by the "
       "Debian packages librsvg2-2, libcairo2, libglib2.0-0)"},
      {"disc.webp", VELMORA_BROKEN_MODULES,
       "libvelmora-absent.so: cannot open shared object file: No such file or directory (a library needed by the "
       "Debian packages libwebp7, libwebpdemux2)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.master) + " with modules in " + (*row.folder ? row.folder : "an empty folder"));
    test::TempDir dir;
    fs::copy_file(test::DataPath(std::string("masters/") + row.master), dir.File(row.master));
    const std::string folder = *row.folder ? row.folder : empty.Path();
    const test::ProcessResult r =
        RunWithModules(folder, std::string("--ico app.ico --android android --preset windows ") + row.master, dir.Path());
    EXPECT_EQ(r.status, 1);
    const std::string feature = std::string(row.master).ends_with(".svg") ? "SVG" : "WebP";
    const std::size_t at = r.err.find(feature + " support cannot be loaded: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(row.expected, at), std::string::npos) << r.err;
    if (!*row.folder) {
      EXPECT_NE(r.err.find("comes with the Debian package velmora)"), std::string::npos) << r.err;
    }
    // Nothing but the master is in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << r.out;
  }
}

TEST(OptionalModules, RasterMastersNeedNoModule) {
  test::TempDir empty, dir;
  for (const char* master : {"photo.jpg", "tiles.gif"})
    fs::copy_file(test::DataPath(std::string("masters/") + master), dir.File(master));
  fs::copy_file(test::DataPath("pngsuite/basn6a08.png"), dir.File("alpha.png"));
  for (const char* master : {"photo.jpg", "tiles.gif", "alpha.png"}) {
    const std::string out = std::string(master) + ".ico";
    const test::ProcessResult r = RunWithModules(empty.Path(), "--quiet --ico " + out + " " + master, dir.Path());
    EXPECT_EQ(r.status, 0) << master << ": " << r.err;
    EXPECT_TRUE(fs::exists(dir.File(out))) << master;
  }
}

}  // namespace
}  // namespace velmora
