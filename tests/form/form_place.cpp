// form_place: what the end-to-end test needs to know of the form table, so
// that it clicks where the table puts a control instead of at copied numbers.
//
//   form_place caption        the form's caption
//   form_place size           the client width and height
//   form_place centre NAME    the centre of control NAME in the client area
#include <cstdio>
#include <string_view>

#include "form/form.h"

namespace {

using velmora::form::Control;
using velmora::form::Form;

int Usage() {
  std::fprintf(stderr, "usage: form_place caption | size | centre NAME\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const Form& form = velmora::form::MainForm();
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (argc == 2 && what == "caption") {
    std::printf("%s\n", form.caption.c_str());
  } else if (argc == 2 && what == "size") {
    std::printf("%d %d\n", form.clientWidth, form.clientHeight);
  } else if (argc == 3 && what == "centre") {
    const Control* control = form.Find(argv[2]);
    if (control == nullptr) return Usage();
    int x = control->rect.width / 2;
    int y = control->rect.height / 2;
    // Each parent's place adds up to the place in the client area; a tab
    // sheet's rectangle is its page area in the page control.
    for (const Control* c = control; c != nullptr; c = form.Find(c->parent)) {
      x += c->rect.left;
      y += c->rect.top;
    }
    std::printf("%d %d\n", x, y);
  } else {
    return Usage();
  }
  return 0;
}
