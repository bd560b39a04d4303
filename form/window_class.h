// The main window's class name, by which other programs find the window:
// the hand-over of file names to a running window looks for a window of
// this class. Apart from window_session.h so that a sender needs nothing
// else of the window.
#pragma once

#include <string_view>

namespace velmora::form {

inline constexpr std::string_view kWindowClassName = "TForm1";

}  // namespace velmora::form
