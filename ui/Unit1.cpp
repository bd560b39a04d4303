#include "ui/Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QGroupBox>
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

#include "graphics/picture.h"
#include "icons/generate.h"
#include "icons/presets.h"
#include "links/link_settings.h"
#include "links/links.h"
#include "ui/bevel.h"
#include "ui/boxes.h"
#include "ui/copy_data_service.h"
#include "ui/image.h"
#include "ui/resources.h"

namespace velmora {

QString ProductCode;
QString ProductTitle;
QString SourceFolder;
TForm1* Form1 = nullptr;

namespace {

const QString kWindowFontFamily = QStringLiteral("宋体");

// The window asks for "宋体" by name; where it is not installed, these
// CJK fonts stand in, serif faces first.
void InstallFontSubstitutes() {
  static const bool installed = [] {
    QFont::insertSubstitutions(kWindowFontFamily,
                               {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Source Han Serif SC"), QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("AR PL SungtiL GB"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                                QStringLiteral("Droid Sans Fallback")});
    return true;
  }();
  (void)installed;
}

QFont WindowFont(int pixelSize) {
  QFont font(kWindowFontFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  return font;
}

// Qt reads "[*]" in a window title as the modified-state placeholder; doubled
// it stands for itself, so a file name shows exactly as it is.
QString LiteralCaption(const QString& text) {
  QString caption = text;
  caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return caption;
}

// Keeps the hidden work image at the size of the surface generation last
// made, also when a failure ends the run.
class WorkImageSize {
 public:
  explicit WorkImageSize(ui::TImage* image) : image_(image) {}
  ~WorkImageSize() {
    const TSurface& surface = image_->Surface();
    if (surface.Width() > 0) image_->resize(surface.Width(), surface.Height());
  }
  WorkImageSize(const WorkImageSize&) = delete;
  WorkImageSize& operator=(const WorkImageSize&) = delete;

 private:
  ui::TImage* image_;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  ui::InitResources();
  InstallFontSubstitutes();
  BuildControls();

  // Handlers wired in one place, by hand.
  connect(Button1, &QPushButton::clicked, this, [this] { ui::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { ui::RunHandler([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { ui::RunHandler([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { ui::RunHandler([this] { Button4Click(); }); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildControls() {
  // Fixed 506 x 411 client area; minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(506, 411);
  setFont(WindowFont(12));
  setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setGeometry(0, 392, 506, 19);

  Button1 = new QPushButton(QStringLiteral("退出"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(410, 359, 75, 25);

  Edit_SoftVer = new QLineEdit(QStringLiteral("1.0"), this);
  Edit_SoftVer->setObjectName(QStringLiteral("Edit_SoftVer"));
  Edit_SoftVer->setGeometry(8, 363, 121, 20);
  Edit_SoftVer->setVisible(false);

  Button2 = new QPushButton(QStringLiteral("软件更新"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(320, 359, 75, 25);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(0, 0, 506, 353);

  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  PageControl1->addTab(TabSheet1, QString());

  GroupBox1 = new QGroupBox(QStringLiteral("请拖曳Png图像到程序界面"), TabSheet1);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(0, 0, 498, 322);

  Bevel1 = new ui::TBevel(GroupBox1);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(16, 256, 465, 17);

  Image2 = new ui::TImage(GroupBox1);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(361, 128, 105, 105);
  Image2->setVisible(false);

  const QFont radioFont = WindowFont(14);
  const auto makeRadio = [&](const char* name, const QString& text, int top, int width) {
    auto* radio = new QRadioButton(text, GroupBox1);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setFont(radioFont);
    radio->setGeometry(24, top, width, 17);
    return radio;
  };
  RadioButton1 = makeRadio("RadioButton1", QStringLiteral("Windows: 16,32,48,256 px"), 138, 225);
  RadioButton2 = makeRadio("RadioButton2", QStringLiteral("OS X: 16, 32, 128, 256, 512, 1024 px"), 161, 249);
  RadioButton3 = makeRadio("RadioButton3", QStringLiteral("Android: 36, 48, 72, 96, 144 px"), 184, 249);
  RadioButton4 =
      makeRadio("RadioButton4", QStringLiteral("iPhone: 29, 40, 57, 58, 60, 80, 87, 114, 120, 180 px"), 207, 369);
  RadioButton5 =
      makeRadio("RadioButton5", QStringLiteral("iPad: 29, 40, 50, 58, 72, 76, 80, 100, 144, 152 px"), 230, 401);
  RadioButton1->setChecked(true);

  Button3 = new QPushButton(QStringLiteral("一键生成"), GroupBox1);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(144, 279, 193, 25);

  Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), GroupBox1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(329, 17, 137, 105);
  Memo1->setVisible(false);

  GroupBox2 = new QGroupBox(GroupBox1);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(178, 17, 95, 105);

  // The preview fills the inner area of its box.
  Image1 = new ui::TImage(GroupBox2);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(2, 14, 91, 89);

  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  PageControl1->addTab(TabSheet2, QStringLiteral("关于"));

  Label1 = new QLabel(QString::fromUtf8(links::MakerWebAddress), TabSheet2);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(WindowFont(16));
  Label1->setWordWrap(true);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setTextInteractionFlags(Qt::NoTextInteraction);
  // The label sizes itself to its text: word wrap keeps the width of 152,
  // widened only for a word longer than that (a host name has no break),
  // and the height follows the lines.
  int labelWidth = 152;
  for (const QString& word : Label1->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    labelWidth = std::max(labelWidth, Label1->fontMetrics().horizontalAdvance(word) + 1);
  Label1->setGeometry(168, 120, labelWidth, std::max(16, Label1->heightForWidth(labelWidth)));

  Button4 = new QPushButton(QStringLiteral("在线文本工具箱"), this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button4->setGeometry(200, 359, 99, 25);

  PageControl1->setCurrentIndex(0);

  // Tab order: the order of creation above is the described one (Button1,
  // Edit_SoftVer, Button2, the page control with the radio buttons, Button3
  // and Memo1 inside, Button4), so the focus chain is left as Qt builds it.

  // Every control uses the window font unless it has its own.
  for (QWidget* child : findChildren<QWidget*>())
    if (!child->testAttribute(Qt::WA_SetFont)) child->setFont(font());

  // No button is a default button: Enter does not press one.
  for (QPushButton* button : {Button1, Button2, Button3, Button4}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // The window is the only drop target: a drop over any control reaches it.
  for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
  // First focus: the checked preset (left to the implementer).
  RadioButton1->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormCreate() {
  ProductCode = QStringLiteral("Tavrelo");
  ProductTitle = QStringLiteral("Velmora");
  const QString version = Edit_SoftVer->text();
  setWindowTitle(LiteralCaption(ProductTitle + version));
  PageControl1->setTabText(0, ProductTitle);
  setAcceptDrops(true);
}

void TForm1::Button1Click() { close(); }

void TForm1::Button2Click() {
  links::OpenLink(links::LinkAddress(QString::fromUtf8(links::UpdateLinkPrefix), ProductCode, Edit_SoftVer->text()));
}

void TForm1::Button4Click() {
  links::OpenLink(links::LinkAddress(QString::fromUtf8(links::ToolboxLinkPrefix), ProductCode, Edit_SoftVer->text()));
}

void TForm1::Button3Click() {
  if (SourceFolder.isEmpty() || Image1->Graphic() == nullptr) {
    ui::ShowInformation(this, QStringLiteral("空空如也"));
    return;
  }
  const std::array<QRadioButton*, 5> radios = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
  GenerationSink sink;
  sink.log = [this](std::string_view line) {
    Memo1->appendPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  };
  const std::string folder = SourceFolder.toStdString();
  WorkImageSize keepSize(Image2);
  // Synchronous on purpose: the window takes no input until the set is written.
  for (std::size_t i = 0; i < radios.size(); ++i) {
    if (!radios[i]->isChecked()) continue;
    GenerateIconSet(*Image1->Graphic(), folder, PresetSizes(kAllPresets[i]), Image2->Surface(), sink);
  }
}

void TForm1::DropFiles(const QStringList& names) {
  for (const QString& name : names) OpenFile(name);
}

void TForm1::CopyData(const platform::CopyDataStruct& msg) {
  // A minimised window is left as it is: a request neither restores nor
  // raises it.
  const std::u16string text = platform::CopyDataText(msg);
  OpenFile(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void TForm1::OpenFile(const QString& filename) {
  setWindowTitle(LiteralCaption(filename));
  const std::string name = filename.toStdString();
  std::unique_ptr<TGraphic> picture = LoadPicture(name);
  Image1->SetGraphic(std::move(picture));
  // On this platform the path separator is "/": a backslash or a colon is an
  // ordinary character of a file name. SourceFolder is therefore the name cut
  // after its last "/" (kept), the same rule velmora-cli uses, and empty for
  // a name without folder.
  SourceFolder = QString::fromStdString(FolderOf(name));
}

int TForm1::StartCopyDataChannel(const std::string& socketPath) {
  if (copyData_ == nullptr) {
    copyData_ = new ui::CopyDataService(
        [this](const platform::CopyDataStruct& request) { ui::RunHandler([&] { CopyData(request); }); }, this);
  }
  return copyData_->Listen(socketPath);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls())
    names.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
  event->acceptProposedAction();
  // The names are opened once the drag has ended, as a dropped-files message
  // arrives after the drop: a box shown for a failure must not hold up the
  // drag source.
  QMetaObject::invokeMethod(
      this, [this, names] { ui::RunHandler([&] { DropFiles(names); }); }, Qt::QueuedConnection);
}

}  // namespace velmora
