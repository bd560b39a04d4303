// The window session: what the main window works on, with no toolkit. It
// holds the picture, the output folder and the chosen preset, and offers
// opening a file, generating the set and the web links' addresses. Both
// windows (ui/ with Qt, ui-win32/ with Win32) are shells over it: they keep
// their widgets, turn names into UTF-8 at the widget's edge and call here.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "form/window_class.h"
#include "graphics/core/errors.h"
#include "graphics/core/graphic.h"
#include "graphics/core/surface.h"
#include "icons/generate.h"
#include "icons/presets.h"

namespace velmora::form {

// The information box's text when "一键生成" finds no picture or no folder.
inline constexpr std::string_view kNothingToGenerate = "空空如也";

// The text of the error box for a failure that is not a std::exception.
inline constexpr std::string_view kUnknownFailure = "Unknown failure.";

class WindowSession {
 public:
  // Width and height of the work surface that generation last drew on: the
  // hidden work image (Image2) takes that size.
  using WorkSizeHandler = std::function<void(int width, int height)>;

  WindowSession();

  // Loads the picture of this name (UTF-8) by the load rules. On success it
  // becomes the session's picture and its folder (WindowFolderOf: the name cut
  // after its last separator, empty without one) the output folder. A
  // failure propagates and leaves the picture and the folder as they were.
  void OpenFile(const std::string& name);

  // The picture held, shared with the preview that shows it; null until the
  // first successful load.
  const std::shared_ptr<const TGraphic>& Picture() const { return picture_; }
  // The folder of the last picture that loaded, where generation writes.
  const std::string& OutputFolder() const { return folder_; }

  // The preset whose radio button is checked; none when no button is. It
  // starts as the preset the form table checks.
  void ChoosePreset(std::optional<Preset> preset) { preset_ = preset; }
  std::optional<Preset> ChosenPreset() const { return preset_; }

  // Writes the chosen preset's set of the picture into the output folder,
  // the log lines and file names going to `sink`, and tells `workSize` the
  // size of the work surface afterwards, also when a failure ends the run
  // (the failure then propagates). Synchronous on purpose: the window takes
  // no input until the set is written. False, with nothing done, when there
  // is no picture or no folder: the window then shows kNothingToGenerate.
  bool Generate(const GenerationSink& sink, const WorkSizeHandler& workSize);

  // The address a link button opens: the prefix, the product code and the
  // version text joined as they are (no separator, no escaping).
  static std::string LinkAddress(std::string_view prefix, std::string_view version);

 private:
  std::shared_ptr<const TGraphic> picture_;
  std::string folder_;
  std::optional<Preset> preset_;
  TSurface work_;  // the surface generation draws on
};

// Runs an event handler of a window; a failure that escapes it ends it, and
// `showError` gets the error box's text (ErrorText: the innermost non-empty
// message with the closing period rule, or kUnknownFailure). Nothing thrown
// leaves this call but what `showError` itself throws.
template <class Handler, class ShowError>
void RunHandler(Handler&& handler, ShowError&& showError) {
  std::string text;
  try {
    handler();
    return;
  } catch (const std::exception& failure) {
    text = ErrorText(failure);
  } catch (...) {
    text = std::string(kUnknownFailure);
  }
  showError(text);
}

}  // namespace velmora::form
