#include "cli/project_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "graphics/core/errors.h"
#include "icons/packager/master_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "projects/starter.h"
#include "projects/sync.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;

std::string ProjectRoot(const Options& options) { return options.project.value_or("."); }

// A path under the root as the user sees it: relative to the root, with
// the system's separators.
std::string Shown(const std::string& root, const std::string& path) {
  const fs::path relative =
      platform::PathOf(path).lexically_normal().lexically_relative(platform::PathOf(root).lexically_normal());
  return platform::ShownName(relative.empty() ? path : platform::TextOf(relative));
}

std::string Seconds(std::chrono::steady_clock::time_point start) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return text;
}

}  // namespace

int RunInit(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string root = ProjectRoot(options);
  const std::string& picture = options.pictures.front();
  std::error_code error;
  if (!fs::is_directory(platform::PathOf(root), error)) {
    err << "velmora-cli: init: the project folder '" << root << "' is not a folder\n";
    return 2;
  }
  if (!fs::is_regular_file(platform::PathOf(picture), error)) {
    err << "velmora-cli: init: '" << picture << "' is not a file\n";
    return 2;
  }
  // The picture as the project file names it: relative to the project's
  // folder, and inside it.
  const fs::path base = platform::ResolvedPath(platform::PathOf(root), error);
  const fs::path relative = platform::ResolvedPath(platform::PathOf(picture), error).lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") {
    err << "velmora-cli: init: '" << picture << "' is not inside the project folder '" << root << "'\n";
    return 2;
  }
  const std::string projectFile = JoinPath(root, std::string(projects::kProjectFileName));
  try {
    // A picture that does not load fails now rather than at the first sync.
    LoadMaster(picture, ResampleFilter::Nearest);
    const std::vector<projects::DetectedFramework> found = projects::DetectFrameworks(root);
    const std::string text = projects::StarterProjectFile(platform::TextOf(relative), found);
    platform::OutputFile file;
    if (const int code = file.CreateNew(projectFile); code != 0) {
      if (platform::OutputFile::IsAlreadyThere(code))
        err << "velmora-cli: init: " << Shown(root, projectFile) << " is already there; init never replaces it\n";
      else
        err << "velmora-cli: init: cannot create " << platform::ShownName(projectFile) << ": "
            << platform::SystemErrorText(code) << "\n";
      return 1;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (const int code = file.Write(bytes) != 0 ? 1 : file.Close(); code != 0) {
      file.Remove();
      err << "velmora-cli: init: cannot write " << platform::ShownName(projectFile) << "\n";
      return 1;
    }
    if (!options.quiet) {
      for (const projects::DetectedFramework& f : found)
        out << "found " << projects::FrameworkTable(f.framework) << " (" << platform::ShownName(f.evidence) << ")\n";
      if (found.empty()) out << "found no framework: name yours in the file\n";
      out << Shown(root, projectFile) << "\n";
    }
  } catch (const std::exception& failure) {
    err << ErrorText(failure) << "\n";
    return 1;
  }
  return 0;
}

int RunSync(const Options& options, std::ostream& out, std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  const std::string root = ProjectRoot(options);
  const projects::SyncMode mode = options.mode == Mode::Check    ? projects::SyncMode::Check
                                  : options.mode == Mode::DryRun ? projects::SyncMode::DryRun
                                                                 : projects::SyncMode::Write;
  projects::SyncTotals totals;
  try {
    const projects::Project project = projects::LoadProject(root);
    projects::ProjectSync sync(project, root);
    const std::vector<PlannedFile> files = sync.Plan();
    const bool optimized = std::any_of(project.targets.begin(), project.targets.end(),
                                       [](const projects::Target& target) { return target.optimize; });
    totals = projects::SyncFiles(files, mode, optimized, [&](const projects::StaleFile& file) {
      if (options.quiet) return;
      out << Shown(root, file.path);
      if (mode != projects::SyncMode::Write) out << (file.state == FileState::Missing ? ": missing" : ": differs");
      out << "\n";
    });
  } catch (const projects::ProjectFileError& failure) {
    out.flush();
    err << "velmora-cli: " << failure.what() << "\n";
    return 2;
  } catch (const std::exception& failure) {
    out.flush();
    err << ErrorText(failure) << "\n";
    return 1;
  }
  if (!options.quiet) {
    out.flush();
    const std::string of = std::to_string(totals.changed) + " of " + std::to_string(totals.files) + " files";
    switch (mode) {
      case projects::SyncMode::Write: err << "velmora-cli: sync wrote " << of; break;
      case projects::SyncMode::DryRun: err << "velmora-cli: sync would write " << of; break;
      case projects::SyncMode::Check: err << "velmora-cli: sync checked " << totals.files << " files: " << totals.changed << " stale"; break;
    }
    err << " (" << Seconds(start) << ")\n";
  }
  return mode == projects::SyncMode::Check && totals.changed > 0 ? 1 : 0;
}

}  // namespace velmora::cli
