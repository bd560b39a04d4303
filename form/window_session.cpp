#include "form/window_session.h"

#include "form/form.h"
#include "graphics/picture.h"
#include "velmora/version.h"

namespace velmora::form {

namespace {

// The preset of the radio button the form table checks at start.
std::optional<Preset> PresetCheckedAtStart() {
  for (std::size_t i = 0; i < kAllPresets.size(); ++i) {
    const Control* radio = MainForm().Find("RadioButton" + std::to_string(i + 1));
    if (radio != nullptr && radio->checked) return kAllPresets[i];
  }
  return std::nullopt;
}

}  // namespace

WindowSession::WindowSession() : preset_(PresetCheckedAtStart()) {}

void WindowSession::OpenFile(const std::string& name) {
  // Picture first: a name that fails to load leaves the folder as it was.
  picture_ = LoadPicture(name);
  // On Linux the path separator is "/": a backslash or a colon, separators
  // on Windows, is an ordinary character of a file name there.
  folder_ = WindowFolderOf(name);
}

bool WindowSession::Generate(const GenerationSink& sink, const WorkSizeHandler& workSize) {
  if (folder_.empty() || picture_ == nullptr) return false;
  // The work image follows the surface generation last made.
  const auto followWorkSize = [&] {
    if (work_.Width() > 0 && workSize) workSize(work_.Width(), work_.Height());
  };
  try {
    if (preset_) GenerateIconSet(*picture_, folder_, PresetSizes(*preset_), work_, sink);
  } catch (...) {
    followWorkSize();
    throw;
  }
  followWorkSize();
  return true;
}

std::string WindowSession::LinkAddress(std::string_view prefix, std::string_view version) {
  std::string address(prefix);
  address += kProductCode;
  address += version;
  return address;
}

}  // namespace velmora::form
