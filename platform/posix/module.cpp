#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace velmora::platform {

namespace {

// The modules' folder relative to the program's own: bin/ and
// lib/velmora/modules/ below one folder.
constexpr const char* kModuleFolderFromProgram = "../lib/velmora/modules";

// The package that brings a library the dynamic loader names in its failure
// (the text before the first ": "); the module itself comes with velmora.
std::string PackageNote(const ModuleInfo& info, std::string_view failure, const std::string& modulePath) {
  const std::string_view library = failure.substr(0, failure.find(": "));
  if (library == modulePath) return " (" + modulePath + " comes with the Debian package velmora)";
  for (const ModuleLibrary& needed : info.libraries)
    if (library == needed.soname)
      return " (" + std::string(library) + " comes with the Debian package " + needed.package + ")";
  std::string packages;
  for (const ModuleLibrary& needed : info.libraries) {
    if (packages.find(needed.package) != std::string::npos) continue;
    packages += (packages.empty() ? "" : ", ") + std::string(needed.package);
  }
  return " (a library needed by the Debian packages " + packages + ")";
}

}  // namespace

std::string ModuleFolder() {
  if (const char* folder = std::getenv("VELMORA_MODULE_DIR"); folder && *folder) return folder;
  char program[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  if (n <= 0) return kModuleFolderFromProgram;
  const std::string path(program, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + kModuleFolderFromProgram;
}

void* OpenModuleEntry(const ModuleInfo& info, std::string& error) {
  const std::string path = ModuleFolder() + "/" + info.fileName;
  const std::string prefix = std::string(info.feature) + " support cannot be loaded: ";
  // Every symbol bound now: a library that lacks one fails here, not in
  // the middle of a drawing.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* text = dlerror();
    const std::string failure = text ? text : "cannot be opened";
    error = prefix + failure + PackageNote(info, failure, path);
    return nullptr;
  }
  void* entry = dlsym(module, info.entry);
  if (!entry) error = prefix + path + " is not a module of this velmora";
  return entry;
}

}  // namespace velmora::platform
