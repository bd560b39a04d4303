// The main window's form as one table: the form's caption, client size and
// font, and per control its name, kind, parent, rectangle, text, font,
// visibility and tab order. It names no toolkit: a front end creates one
// native control per row and adds only what its toolkit needs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::form {

enum class Kind {
  StatusBar,    // a status line along the bottom edge, without size grip
  Button,       // a push button that is never the default button
  Edit,         // a single-line edit box; text: its content
  Memo,         // a multi-line plain-text box; text: its content
  Label,        // plain text that wraps at word breaks; see Control::rect
  RadioButton,  // one of the exclusive choices among its siblings
  GroupBox,     // a titled frame; text: the title, empty for none
  PageControl,  // a row of tabs over pages; its pages are TabSheet rows
  TabSheet,     // a page of the page control it names as parent; text: the tab's label
  Bevel,        // a lowered horizontal rule along its top edge
  Image,        // a picture holder
};

// In pixels, in the client area of the parent.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A font asked for by family name, at a pixel height, normal weight.
struct Font {
  std::string family;  // UTF-8
  int pixelSize = 0;
};

// A control that takes no focus by the Tab key.
inline constexpr int kNoTabStop = -1;

struct Control {
  std::string name;
  Kind kind = Kind::Button;
  std::string parent;  // another control's name, or the form's
  // A tab sheet's rectangle is the page area its page control gives it. A
  // label's is its least size: it widens for a word longer than its width,
  // and grows downwards with the lines of its text.
  Rect rect;
  std::string text;         // UTF-8
  std::optional<Font> font;  // none: the form's font
  bool visible = true;
  bool checked = false;  // a radio button's state at start
  // The control's place in the form's focus chain (0 first), or kNoTabStop.
  // Rows are listed in the order a front end creates them, which is also
  // their tab order.
  int tabOrder = kNoTabStop;
};

struct Form {
  std::string name;
  std::string caption;  // UTF-8
  int clientWidth = 0;  // fixed: the form cannot be resized or maximised
  int clientHeight = 0;
  Font font;
  // The families (UTF-8) that stand in for the font's family, in this order,
  // where it is not installed: CJK serif faces first.
  std::vector<std::string> fontSubstitutes;
  // The control that has the focus when the form first shows.
  std::string activeControl;
  // Parents come before their children.
  std::vector<Control> controls;

  // The row of that name, or null.
  const Control* Find(std::string_view controlName) const;
};

// The main window, Form1.
const Form& MainForm();

// Where a label sized to its text lies: at the row's place, as wide as the
// row says, widened only for a word longer than that (a host name has no
// break), and as high as its lines at that width, at least the row's height.
// `wordWidth` measures a word (UTF-8) in the label's font; `linesHeight` the
// height of the text wrapped at word breaks to a width.
Rect LabelRect(const Rect& row, std::string_view text, const std::function<int(std::string_view word)>& wordWidth,
               const std::function<int(int width)>& linesHeight);

}  // namespace velmora::form
