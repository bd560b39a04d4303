// Optional modules: shared objects that velmora-cli opens on first use, so
// that the libraries they bring are mapped only by the jobs that need them.
// A module is looked for in one folder: $VELMORA_MODULE_DIR when set, else
// ../lib/velmora/modules from the program's own folder (bin/), in an
// installation and in the build tree alike. The name is always a full
// path, so the system's library search never picks a module.
#pragma once

#include <span>
#include <string>

namespace velmora::platform {

// A library a module needs and the Debian package that brings it.
struct ModuleLibrary {
  const char* soname;
  const char* package;
};

struct ModuleInfo {
  // What the module gives, for messages: "SVG", "WebP".
  const char* feature;
  // Its file name, "velmora-svg.so", and the function it exports.
  const char* fileName;
  const char* entry;
  // The libraries it is linked with, to name the package of one that is
  // missing.
  std::span<const ModuleLibrary> libraries;
};

// The folder modules are looked for in.
std::string ModuleFolder();

// Opens the module (it stays open until the process ends) and returns its
// entry function, or null with `error` saying what cannot be loaded and
// which package brings it, for example: "SVG support cannot be loaded:
// librsvg-2.so.2: cannot open shared object file: No such file or directory
// (librsvg-2.so.2 comes with the Debian package librsvg2-2)".
void* OpenModuleEntry(const ModuleInfo& info, std::string& error);

}  // namespace velmora::platform
