#include "ui/boxes.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>


namespace velmora::ui {

namespace {

QString& Title() {
  static QString title;
  return title;
}

BoxHook& Hook() {
  static BoxHook hook;
  return hook;
}

// A message box that places itself in the middle of the work area of the
// screen that shows its owner, once its size is known.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) move(screen->availableGeometry().center() - rect().center());
  }
};

// One push button that Enter, Escape and the close box all press.
std::unique_ptr<QMessageBox> MakeBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                     const QString& text, const QString& buttonText) {
  auto box = std::make_unique<CentredMessageBox>(owner);
  box->setIcon(icon);
  box->setWindowTitle(caption);
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setWindowModality(Qt::ApplicationModal);
  QPushButton* button = box->addButton(buttonText, QMessageBox::AcceptRole);
  box->setDefaultButton(button);
  box->setEscapeButton(button);
  return box;
}

// The owner of an error box: the active window, else (when the program is
// not in front, as during a hand-over from another program) the visible
// main window, so the box still belongs to the program's window.
QWidget* ErrorBoxOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && qobject_cast<QMessageBox*>(top) == nullptr) return top;
  return nullptr;
}

}  // namespace

void SetApplicationTitle(const QString& title) { Title() = title; }
QString ApplicationTitle() { return Title(); }

std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* owner, const QString& text) {
  return MakeBox(owner, QMessageBox::NoIcon, ApplicationTitle(), text, QStringLiteral("OK"));
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* owner, const QString& text) {
  return MakeBox(owner, QMessageBox::Critical, ApplicationTitle(), text, QStringLiteral("OK"));
}

std::unique_ptr<QMessageBox> MakeStyleNotFoundBox(const QString& styleName) {
  return MakeBox(nullptr, QMessageBox::Critical, QStringLiteral("Error"),
                 QStringLiteral("Style '%1' not found").arg(styleName), QStringLiteral("&Close"));
}

void ShowBox(QMessageBox& box) {
  if (Hook()) {
    Hook()(box);
    return;
  }
  box.exec();
}

void SetBoxHook(BoxHook hook) { Hook() = std::move(hook); }

void ShowInformation(QWidget* owner, const QString& text) {
  const auto box = MakeInformationBox(owner, text);
  ShowBox(*box);
}

void ShowError(const std::string& text) {
  const auto box = MakeErrorBox(ErrorBoxOwner(), QString::fromStdString(text));
  ShowBox(*box);
}

}  // namespace velmora::ui
