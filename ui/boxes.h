// The program's message boxes and the default failure handler.
//
// Every box is configured here and shown through ShowBox, so that tests can
// take the configured box instead of a modal run (SetBoxHook).
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "form/window_session.h"

class QWidget;

namespace velmora::ui {

// The application title: the caption of the information and error boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The information box: caption = application title, no icon, the text
// exactly as given, one "OK" button that is both default and cancel, centred
// in the work area of the owner's screen.
std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* owner, const QString& text);

// The error box: caption = application title, stop icon, one "OK" button.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* owner, const QString& text);

// The dialog of a missing style: titled "Error", error icon, the text
// "Style '<name>' not found" and one "&Close" button.
std::unique_ptr<QMessageBox> MakeStyleNotFoundBox(const QString& styleName);

// Runs a box modally; with a hook installed, hands the box to the hook and
// returns at once instead.
void ShowBox(QMessageBox& box);

using BoxHook = std::function<void(QMessageBox& box)>;
// Installs (or, with an empty function, removes) the hook. For tests.
void SetBoxHook(BoxHook hook);

// Shows a text of the program's own in the information box.
void ShowInformation(QWidget* owner, const QString& text);

// The default failure handler: shows an error box's text (UTF-8), owned by
// the active window.
void ShowError(const std::string& text);

// Runs an event handler; a failure that escapes it ends it and is shown in
// the error box, and the program goes on.
template <class Handler>
void RunHandler(Handler&& handler) {
  form::RunHandler(std::forward<Handler>(handler), [](const std::string& text) { ShowError(text); });
}

}  // namespace velmora::ui
