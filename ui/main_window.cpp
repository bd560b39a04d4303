#include "ui/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>
#include <array>

#include "form/form.h"
#include "icons/presets.h"
#include "links/link_settings.h"
#include "links/links.h"
#include "platform/unicode.h"
#include "ui/bevel.h"
#include "ui/boxes.h"
#include "ui/copy_data_service.h"
#include "ui/image.h"
#include "ui/resources.h"

namespace velmora::ui {

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The window asks for its font family ("宋体") by name; where it is not
// installed, the form table's substitutes stand in.
void InstallFontSubstitutes(const form::Form& table) {
  static const bool installed = [&table] {
    QStringList substitutes;
    for (const std::string& family : table.fontSubstitutes) substitutes.append(Text(family));
    QFont::insertSubstitutions(Text(table.font.family), substitutes);
    return true;
  }();
  (void)installed;
}

// Qt reads "[*]" in a window title as the modified-state placeholder; doubled
// it stands for itself, so a file name shows exactly as it is.
QString LiteralCaption(const QString& text) {
  QString caption = text;
  caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return caption;
}

QFont WindowFont(const form::Font& font) {
  QFont qfont(Text(font.family));
  qfont.setPixelSize(font.pixelSize);
  qfont.setWeight(QFont::Normal);
  return qfont;
}

// A label sizes itself to its text by the form's rule; word wrap keeps the
// width the rule gives.
QRect LabelGeometry(const QLabel& label, const form::Control& row) {
  const form::Rect place = form::LabelRect(
      row.rect, row.text, [&label](std::string_view word) { return label.fontMetrics().horizontalAdvance(Text(word)); },
      [&label](int width) { return label.heightForWidth(width); });
  return QRect(place.left, place.top, place.width, place.height);
}

// The widget of a table row, with the kind's fixed settings and its text.
// A tab sheet becomes a page of its parent, the page control.
QWidget* CreateControl(const form::Control& row, QWidget* parent) {
  const QString text = Text(row.text);
  switch (row.kind) {
    case form::Kind::StatusBar: {
      auto* bar = new QStatusBar(parent);
      bar->setSizeGripEnabled(false);
      return bar;
    }
    case form::Kind::Button: {
      auto* button = new QPushButton(text, parent);
      // No button is a default button: Enter does not press one.
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
    case form::Kind::Edit: return new QLineEdit(text, parent);
    case form::Kind::Memo: return new QPlainTextEdit(text, parent);
    case form::Kind::Label: {
      auto* label = new QLabel(text, parent);
      label->setWordWrap(true);
      label->setTextFormat(Qt::PlainText);
      label->setTextInteractionFlags(Qt::NoTextInteraction);
      return label;
    }
    case form::Kind::RadioButton: {
      auto* radio = new QRadioButton(text, parent);
      radio->setChecked(row.checked);
      return radio;
    }
    case form::Kind::GroupBox: return new QGroupBox(text, parent);
    case form::Kind::PageControl: return new QTabWidget(parent);
    case form::Kind::TabSheet: {
      auto* pages = qobject_cast<QTabWidget*>(parent);
      if (pages == nullptr) qFatal("The form table puts tab sheet %s outside a page control", row.name.c_str());
      auto* sheet = new QWidget;
      pages->addTab(sheet, text);
      return sheet;
    }
    case form::Kind::Bevel: return new TBevel(parent);
    case form::Kind::Image: return new TImage(parent);
  }
  return nullptr;
}

// The control MainWindow keeps a typed pointer to; the table must have it.
template <typename T>
T* Named(const QHash<QString, QWidget*>& controls, const char* name) {
  T* control = dynamic_cast<T*>(controls.value(QString::fromLatin1(name)));
  if (control == nullptr) qFatal("The form table has no control %s of the kind the window expects", name);
  return control;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  InitResources();
  InstallFontSubstitutes(form::MainForm());
  BuildControls();

  // Handlers wired in one place, by hand.
  connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { OnExit(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { OnUpdateLink(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { RunHandler([this] { OnGenerate(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { RunHandler([this] { OnToolboxLink(); }); });
  // The session keeps the preset of the checked radio button, in the order
  // of kAllPresets as the form table lists them.
  const std::array<QRadioButton*, 5> radios = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
  for (std::size_t i = 0; i < radios.size(); ++i) {
    connect(radios[i], &QRadioButton::toggled, this, [this, i](bool checked) {
      if (checked) session_.ChoosePreset(kAllPresets[i]);
    });
  }
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  const form::Form& table = form::MainForm();
  // Fixed client area; minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(table.clientWidth, table.clientHeight);
  setFont(WindowFont(table.font));
  setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));
  setWindowTitle(LiteralCaption(Text(table.caption)));

  // Qt links the focus chain in the order the controls are created: the
  // table lists them in their tab order.
  QHash<QString, QWidget*> controls;
  for (const form::Control& row : table.controls) {
    const QString name = Text(row.name);
    QWidget* parent = row.parent == table.name ? this : controls.value(Text(row.parent));
    if (parent == nullptr) qFatal("The form table names control %s before its parent", row.name.c_str());
    QWidget* control = CreateControl(row, parent);
    control->setObjectName(name);
    if (row.font) control->setFont(WindowFont(*row.font));
    // A page's place is its page control's to give.
    if (row.kind == form::Kind::Label)
      control->setGeometry(LabelGeometry(*static_cast<QLabel*>(control), row));
    else if (row.kind != form::Kind::TabSheet)
      control->setGeometry(row.rect.left, row.rect.top, row.rect.width, row.rect.height);
    if (!row.visible) control->setVisible(false);
    controls.insert(name, control);
  }

  StatusBar1 = Named<QStatusBar>(controls, "StatusBar1");
  Button1 = Named<QPushButton>(controls, "Button1");
  Edit_SoftVer = Named<QLineEdit>(controls, "Edit_SoftVer");
  Button2 = Named<QPushButton>(controls, "Button2");
  PageControl1 = Named<QTabWidget>(controls, "PageControl1");
  TabSheet1 = Named<QWidget>(controls, "TabSheet1");
  TabSheet2 = Named<QWidget>(controls, "TabSheet2");
  Label1 = Named<QLabel>(controls, "Label1");
  GroupBox1 = Named<QGroupBox>(controls, "GroupBox1");
  RadioButton1 = Named<QRadioButton>(controls, "RadioButton1");
  RadioButton2 = Named<QRadioButton>(controls, "RadioButton2");
  RadioButton3 = Named<QRadioButton>(controls, "RadioButton3");
  RadioButton4 = Named<QRadioButton>(controls, "RadioButton4");
  RadioButton5 = Named<QRadioButton>(controls, "RadioButton5");
  Bevel1 = Named<TBevel>(controls, "Bevel1");
  Button3 = Named<QPushButton>(controls, "Button3");
  Image2 = Named<TImage>(controls, "Image2");
  Memo1 = Named<QPlainTextEdit>(controls, "Memo1");
  GroupBox2 = Named<QGroupBox>(controls, "GroupBox2");
  Image1 = Named<TImage>(controls, "Image1");
  Button4 = Named<QPushButton>(controls, "Button4");

  PageControl1->setCurrentIndex(0);
  // Every control uses the window font unless it has its own.
  for (QWidget* child : findChildren<QWidget*>())
    if (!child->testAttribute(Qt::WA_SetFont)) child->setFont(font());
  // The window is the only drop target: a drop over any control reaches it.
  for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
  controls.value(Text(table.activeControl))->setFocus(Qt::OtherFocusReason);
}

void MainWindow::OnCreate() { setAcceptDrops(true); }

void MainWindow::OnExit() { close(); }

void MainWindow::OnUpdateLink() {
  links::OpenLink(Text(form::WindowSession::LinkAddress(links::UpdateLinkPrefix, Edit_SoftVer->text().toStdString())));
}

void MainWindow::OnToolboxLink() {
  links::OpenLink(
      Text(form::WindowSession::LinkAddress(links::ToolboxLinkPrefix, Edit_SoftVer->text().toStdString())));
}

void MainWindow::OnGenerate() {
  GenerationSink sink;
  sink.log = [this](std::string_view line) { Memo1->appendPlainText(Text(line)); };
  if (!session_.Generate(sink, [this](int width, int height) { Image2->resize(width, height); }))
    ShowInformation(this, Text(form::kNothingToGenerate));
}

void MainWindow::OnDropFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) OpenFile(name);
}

void MainWindow::PostDropFiles(const std::vector<std::string>& names) {
  QMetaObject::invokeMethod(
      this, [this, names] { RunHandler([&] { OnDropFiles(names); }); }, Qt::QueuedConnection);
}

void MainWindow::OnCopyData(const platform::CopyDataStruct& msg) {
  // A minimised window is left as it is: a request neither restores nor
  // raises it.
  OpenFile(platform::Utf16ToUtf8(platform::CopyDataText(msg)));
}

void MainWindow::OpenFile(const std::string& name) {
  setWindowTitle(LiteralCaption(Text(name)));
  session_.OpenFile(name);
  Image1->SetGraphic(session_.Picture());
}

int MainWindow::StartCopyDataChannel(const std::string& socketPath) {
  if (copyData_ == nullptr) {
    copyData_ = new CopyDataService(
        [this](const platform::CopyDataStruct& request) { RunHandler([&] { OnCopyData(request); }); }, this);
  }
  return copyData_->Listen(socketPath);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  // The names become UTF-8 here, once.
  std::vector<std::string> names;
  for (const QUrl& url : event->mimeData()->urls())
    names.push_back((url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString());
  event->acceptProposedAction();
  // The names are opened once the drag has ended, as a dropped-files message
  // arrives after the drop: a box shown for a failure must not hold up the
  // drag source.
  PostDropFiles(names);
}

}  // namespace velmora::ui
