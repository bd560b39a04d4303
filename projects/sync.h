// velmora-cli sync: every target of a project's velmora.toml written where
// its framework looks for it, in place and idempotent: a file whose bytes
// would not change is not touched (its modification time stays).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "icons/packager/output_files.h"
#include "projects/project_file.h"

namespace velmora::projects {

// The project in `root`: ROOT/velmora.toml read and checked, with every
// picture it names. Throws ProjectFileError (a usage error: exit 2), also
// when there is no such file.
Project LoadProject(const std::string& root);

// The planned files of every target, their pictures loaded first: a picture
// that fails to load stops the sync before anything is written.
class ProjectSync {
 public:
  ProjectSync(const Project& project, std::string root);
  ~ProjectSync();
  ProjectSync(const ProjectSync&) = delete;
  ProjectSync& operator=(const ProjectSync&) = delete;

  // Every file of every target, in the file's order of targets.
  std::vector<PlannedFile> Plan();

  // The pictures, each loaded once per filter.
  class Pictures;

 private:
  const Project& project_;
  std::string root_;
  std::unique_ptr<Pictures> pictures_;
};

enum class SyncMode { Write, Check, DryRun };

// A file whose bytes are not what sync makes: missing or different.
struct StaleFile {
  std::string path;
  FileState state;
};

struct SyncTotals {
  std::uint64_t files = 0;    // planned
  std::uint64_t changed = 0;  // written, or stale (Check, DryRun)
};

// Makes each file's bytes and compares them with the file's. Write replaces
// the stale ones (making their folders); Check and DryRun write nothing.
// `stale` hears of each stale file in plan order (before it is written).
// `optimized`: some of the files are made by the optimizer.
SyncTotals SyncFiles(std::span<const PlannedFile> files, SyncMode mode, bool optimized,
                     const std::function<void(const StaleFile&)>& stale);

}  // namespace velmora::projects
