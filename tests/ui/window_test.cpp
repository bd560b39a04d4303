// The window as a user meets it, offscreen: start state and layout, picture
// intake by drop and by copy-data, generation on each preset, the boxes, the
// web links, the style and the preview.
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <filesystem>
#include <thread>

#include "app/application.h"
#include "form/form.h"
#include "form/window_session.h"
#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "icons/generate.h"
#include "icons/presets.h"
#include "platform/copy_data.h"
#include "tests/support/test_support.h"
#include "ui/main_window.h"
#include "ui/bevel.h"
#include "ui/boxes.h"
#include "ui/copy_data_service.h"
#include "ui/image.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A copy of what one message box showed, taken by the hook that initTestCase() installs. Tests
// compare these values later without keeping a pointer to the QMessageBox itself.
struct CapturedBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
};

// QMessageBox gives a null pointer when no default or escape button is set. That becomes an empty
// string here, so a missing button shows up as a failed comparison and not as a crash.
QString ButtonText(QAbstractButton* button) { return button != nullptr ? button->text() : QString(); }

// A small true-colour picture whose pixels depend on their place.
test::Bytes Picture(int width, int height) {
  // Three bytes per pixel, row by row from the top: pixel (2, 1) becomes 80, 60, 200. Colour type
  // 2 is PNG's plain RGB. The products stay within a byte up to x = 6 and y = 4; from x = 7 (280
  // becomes 24) the cast wraps and colours are no longer a simple ramp.
  test::Bytes samples;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      samples.push_back(static_cast<std::uint8_t>(40 * x));
      samples.push_back(static_cast<std::uint8_t>(60 * y));
      samples.push_back(200);
    }
  return test::SimplePng(width, height, 2, samples);
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Uses the program's own WithClosingPeriod, so tests built on this helper do not pin the
// punctuation rule. failureEscapingAHandlerIsShownAndTheLoopGoesOn() does pin it, with a literal
// text.
QString ExpectedError(const std::string& message) { return Q(WithClosingPeriod(message)); }

// A picture that cannot be drawn.
class FailingGraphic : public TGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t>) override {}
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  // Throws at drawing time, after the picture has been accepted, which is how preview() reaches
  // the failure inside a repaint. The 4 by 4 size keeps the picture from looking empty before
  // that.
  void StretchDraw(TSurface&) const override { throw EOutOfResources(); }
};

// The table's parent of a control: the nearest ancestor that is the form or
// one of the table's controls (a page's widget parent is its page control's
// own page stack).
QWidget* TableParent(QWidget* widget, const form::Form& table) {
  QWidget* parent = widget->parentWidget();
  // The match goes by object name, so a control must carry its row's name to be found here. The
  // walk ends at the window even if its name is not in the table, and gives null if the parents
  // run out first.
  while (parent != nullptr && !parent->isWindow() && table.Find(parent->objectName().toStdString()) == nullptr)
    parent = parent->parentWidget();
  return parent;
}

bool IsOfKind(QWidget* widget, form::Kind kind) {
  switch (kind) {
    case form::Kind::StatusBar: return qobject_cast<QStatusBar*>(widget) != nullptr;
    case form::Kind::Button: return qobject_cast<QPushButton*>(widget) != nullptr;
    case form::Kind::Edit: return qobject_cast<QLineEdit*>(widget) != nullptr;
    case form::Kind::Memo: return qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    case form::Kind::Label: return qobject_cast<QLabel*>(widget) != nullptr;
    case form::Kind::RadioButton: return qobject_cast<QRadioButton*>(widget) != nullptr;
    case form::Kind::GroupBox: return qobject_cast<QGroupBox*>(widget) != nullptr;
    case form::Kind::PageControl: return qobject_cast<QTabWidget*>(widget) != nullptr;
    case form::Kind::TabSheet: {
      // A tab sheet has no widget class of its own to test for. It is recognised by its place: its
      // table parent must be a QTabWidget that lists it as a page, and indexOf() gives -1 for a
      // widget that is not one.
      auto* pages = qobject_cast<QTabWidget*>(TableParent(widget, form::MainForm()));
      return pages != nullptr && pages->indexOf(widget) >= 0;
    }
    // dynamic_cast goes by C++ type information, so these two checks do not need the Q_OBJECT
    // macro that qobject_cast asks of a class.
    case form::Kind::Bevel: return dynamic_cast<ui::TBevel*>(widget) != nullptr;
    case form::Kind::Image: return dynamic_cast<ui::TImage*>(widget) != nullptr;
  }
  return false;
}

// What the control shows as its text: a caption, a title, a tab's label or
// the content of a text box.
QString TextOf(QWidget* widget, form::Kind kind) {
  // The static_casts rely on IsOfKind() having accepted the widget for the same kind. controls()
  // checks that first; a wrong type here would be undefined behaviour, not a failed comparison.
  switch (kind) {
    case form::Kind::Button:
    case form::Kind::RadioButton: return static_cast<QAbstractButton*>(widget)->text();
    case form::Kind::Edit: return static_cast<QLineEdit*>(widget)->text();
    case form::Kind::Memo: return static_cast<QPlainTextEdit*>(widget)->toPlainText();
    case form::Kind::Label: return static_cast<QLabel*>(widget)->text();
    case form::Kind::GroupBox: return static_cast<QGroupBox*>(widget)->title();
    case form::Kind::TabSheet: {
      auto* pages = static_cast<QTabWidget*>(TableParent(widget, form::MainForm()));
      return pages->tabText(pages->indexOf(widget));
    }
    case form::Kind::StatusBar: return static_cast<QStatusBar*>(widget)->currentMessage();
    // These kinds show no text of their own, so their table rows must have an empty text for
    // controls() to pass. QString treats null and empty as equal.
    case form::Kind::PageControl:
    case form::Kind::Bevel:
    case form::Kind::Image: return QString();
  }
  return QString();
}

// The size the table gives a control.
QSize TableSize(const char* name) {
  // The name must be that of a table row, because the result of Find() is dereferenced directly.
  const form::Rect& rect = form::MainForm().Find(name)->rect;
  return QSize(rect.width, rect.height);
}

}  // namespace

// Receives the addresses handed to the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public slots:
  // QDesktopServices calls this by its name, "handle", through the meta-object system. It must
  // therefore stay a slot with this signature, and renaming it means changing the string in
  // links() too.
  void handle(const QUrl& url) { urls.append(url); }

 public:
  QList<QUrl> urls;
};

// QtTest runs the private slots. initTestCase() and cleanupTestCase() frame the whole run, while
// init() and cleanup() frame each test function and each of its data rows, so a case starts with a
// new window, a new folder and no recorded boxes. Tests act on the window with events or direct
// calls, then judge it by its controls, its session, the recorded boxes and the files in the
// folder. The application object and its style are shared by all cases.
class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Owned by the fixture: init() creates it and cleanup() deletes it, so a test must not delete it
  // or keep a pointer to one of its controls.
  ui::MainWindow* form = nullptr;
  QList<CapturedBox> boxes;
  // Runs while a box would be open, to see what the program does meanwhile.
  std::function<void()> whileBoxOpen;

  // Sends a copy-data request from another thread and runs this thread's
  // event loop until the answer is in. Returns the sender's error code.
  int SendCopyData(const std::vector<std::uint8_t>& data, std::int64_t& reply, std::atomic<bool>* done = nullptr) {
    // A caller can pass its own flag to watch for the answer while the loop is still running;
    // otherwise this local one serves. It is atomic because the sender thread sets it while this
    // thread polls it.
    std::atomic<bool> finished{false};
    std::atomic<bool>& flag = done != nullptr ? *done : finished;
    int error = -1;
    // The call blocks until it has its answer, and the window does its part on this thread's event
    // loop. Sending from here directly would stop the loop that has to serve the request. The
    // error code is stored before the flag is set.
    std::thread sender([&] {
      error = platform::SendCopyData(socketPath, 7, data, reply);
      flag = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The lambda refers to locals of this function, so the thread must end before they go. The
    // join also makes the plain variables error and reply readable here without a lock.
    sender.join();
    return error;
  }

  // The test's own folder, made before the window and removed after it. The socket path is derived
  // from it, as are the names given by PathIn() and Write().
  std::unique_ptr<test::TempDir> dir;
  std::string socketPath;

  // Joins the name to the test folder without creating anything. A trailing slash is kept, so
  // PathIn("c/") can be compared with the session's output folder, which ends in one.
  QString PathIn(const std::string& name) const { return Q(dir->File(name)); }
  QString Write(const std::string& name, const test::Bytes& bytes) {
    // Creates missing parent folders first, so a test can write "a/one.png" directly. Folders that
    // already exist are no error.
    fs::create_directories(fs::path(dir->File(name)).parent_path());
    test::WriteFile(dir->File(name), bytes);
    return PathIn(name);
  }

  // The session's output folder.
  QString Folder() const { return Q(form->Session().OutputFolder()); }

  void Drop(const QStringList& names) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& name : names) urls.append(QUrl::fromLocalFile(name));
    mime.setUrls(urls);
    // Enter comes before drop, as in a real drag. Both events hold a pointer to mime without
    // owning it, so mime must outlive them; sendEvent() returns after delivery. A failed QVERIFY
    // leaves this helper but not the test that called it.
    QDragEnterEvent enter(QPoint(250, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(250, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &drop);
    QVERIFY(drop.isAccepted());
    // The names are opened once the drop has ended.
    QCoreApplication::processEvents();
  }

 private slots:
  void initTestCase() {
    // The cast holds because main() creates a TApplication and not a plain QApplication. The title
    // set here is the one the tests expect on the program's boxes.
    auto* application = static_cast<TApplication*>(QCoreApplication::instance());
    application->SetTitle(QStringLiteral("Velmora"));
    QVERIFY(application->TrySetStyle(QStringLiteral("Sapphire Kamri"), true));
    // Each box is recorded before whileBoxOpen runs, so that callback already finds it in the
    // list. The buttons are copied in a loop because the initialiser leaves their list empty.
    ui::SetBoxHook([this](QMessageBox& box) {
      CapturedBox captured{box.windowTitle(), box.text(), box.icon(), {}, ButtonText(box.defaultButton()),
                           ButtonText(box.escapeButton())};
      for (QAbstractButton* button : box.buttons()) captured.buttons.append(button->text());
      boxes.append(captured);
      if (whileBoxOpen) whileBoxOpen();
    });
  }

  // The hook captures this test object, so it is taken out before the object goes away.
  void cleanupTestCase() { ui::SetBoxHook({}); }

  // The recorded boxes and the callback are cleared before the window is created, so a box raised
  // during creation counts for the new case and a callback holding locals of an earlier test is
  // gone. OnCreate() is called explicitly, and the copy-data channel must start without error
  // before the window is shown.
  void init() {
    dir = std::make_unique<test::TempDir>();
    socketPath = platform::CopyDataSocketPath(dir->Path(), "Velmora");
    boxes.clear();
    whileBoxOpen = nullptr;
    form = new ui::MainWindow;
    form->OnCreate();
    QCOMPARE(form->StartCopyDataChannel(socketPath), 0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }

  // The window goes first and the folder last, so the folder with the test's files is still there
  // while the window is destroyed.
  void cleanup() {
    delete form;
    form = nullptr;
    dir.reset();
  }

  // ---- start state and layout ---------------------------------------------

  void startState() {
    // The caption: the product name and the version, joined as they are.
    QCOMPARE(form->windowTitle(), QStringLiteral("Velmora1.0"));
    QCOMPARE(Folder(), QString());
    QVERIFY(form->Session().Picture() == nullptr);
    QVERIFY(form->Session().ChosenPreset() == Preset::Windows);
    QCOMPARE(form->PageControl1->count(), 2);
    QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
    QVERIFY(form->StatusBar1->currentMessage().isEmpty());
    QVERIFY(form->Image1->Graphic() == nullptr);
    // Fixed size, minimise and close, no maximise; no button is a default.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
    for (QPushButton* button : {form->Button1, form->Button2, form->Button3, form->Button4})
      QVERIFY(!button->isDefault() && !button->autoDefault());
    QVERIFY(!form->windowIcon().isNull());
    // value(0) gives an invalid size when the icon has none, so the comparison fails and an empty
    // list is not indexed.
    QCOMPARE(form->windowIcon().availableSizes().value(0), QSize(128, 128));
  }

  // ---- the window as its form table describes it -----------------------------

  void formTable() {
    const form::Form& table = form::MainForm();
    QCOMPARE(form->windowTitle(), Q(table.caption));
    QCOMPARE(form->size(), QSize(table.clientWidth, table.clientHeight));
    QCOMPARE(form->font().family(), Q(table.font.family));
    QCOMPARE(form->font().pixelSize(), table.font.pixelSize);
    // focusWidget() names the child that has the focus within this window, or would get it on
    // activation. It does not depend on the window being the active one, which suits an offscreen
    // run.
    QVERIFY(form->focusWidget() != nullptr);
    QCOMPARE(form->focusWidget()->objectName(), Q(table.activeControl));
  }

  // One data row per control of the form table, tagged with the control's name. A control added to
  // the table is therefore checked without a change here.
  void controls_data() {
    QTest::addColumn<QString>("name");
    for (const form::Control& row : form::MainForm().controls) QTest::newRow(row.name.c_str()) << Q(row.name);
  }

  void controls() {
    QFETCH(QString, name);
    const form::Form& table = form::MainForm();
    const form::Control& row = *table.Find(name.toStdString());
    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    // findChild() searches descendants and does not return the object it is called on, so a row
    // whose parent is the form has to be mapped to the window by hand.
    QWidget* parent = row.parent == table.name ? form : form->findChild<QWidget*>(Q(row.parent));
    QVERIFY(parent != nullptr);
    QCOMPARE(TableParent(widget, table), parent);
    QVERIFY2(IsOfKind(widget, row.kind), widget->metaObject()->className());
    // A page has its place and size while it is shown.
    if (row.kind == form::Kind::TabSheet) static_cast<QTabWidget*>(parent)->setCurrentWidget(widget);
    // mapTo() gives the position relative to the table's parent even when Qt has put widgets of
    // its own in between, as it does with the pages of a tab widget. pos() would be relative to
    // that inner widget.
    const QRect place(widget->mapTo(parent, QPoint(0, 0)), widget->size());
    const QRect rect(row.rect.left, row.rect.top, row.rect.width, row.rect.height);
    // A label may be larger than its table size to hold its text in the font in use, so its
    // top-left corner is fixed and the size is a lower bound. The other kinds must match exactly.
    if (row.kind == form::Kind::Label) {
      QCOMPARE(place.topLeft(), rect.topLeft());
      QVERIFY(place.width() >= rect.width() && place.height() >= rect.height());
    } else {
      QCOMPARE(place, rect);
    }
    QCOMPARE(TextOf(widget, row.kind), Q(row.text));
    // A row without a font of its own takes the form's.
    const form::Font font = row.font.value_or(table.font);
    QCOMPARE(widget->font().family(), Q(font.family));
    QCOMPARE(widget->font().pixelSize(), font.pixelSize);
    // isVisibleTo() asks whether the control would show if its parent did, so controls on the page
    // that is not selected still count as visible. A tab sheet passes because it was made the
    // current page above; the tab widget hides the others.
    QCOMPARE(widget->isVisibleTo(parent), row.visible);
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) QCOMPARE(radio->isChecked(), row.checked);
  }

  void tabOrder() {
    std::vector<const form::Control*> stops;
    for (const form::Control& row : form::MainForm().controls)
      if (row.tabOrder != form::kNoTabStop) stops.push_back(&row);
    // std::sort does not keep the order of equal elements, so the expected chain is well defined
    // as long as the tab stops have distinct tabOrder values.
    std::sort(stops.begin(), stops.end(), [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });
    QStringList named;
    for (const form::Control* row : stops) named.append(Q(row->name));
    QStringList chain;
    QWidget* first = form->findChild<QWidget*>(named.value(0));
    QVERIFY(first != nullptr);
    QWidget* w = first;
    // Qt's focus chain is a ring through the widgets of the window, including ones that are no
    // stop in the table. The walk starts at the first stop, keeps names that are expected stops,
    // and ends when it comes round again. The test is at the bottom because w equals first at the
    // start.
    do {
      if (named.contains(w->objectName()) && !chain.contains(w->objectName())) chain.append(w->objectName());
      w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(chain, named);
  }

  void label() {
    // The whole host name shows on one line: no part of it is cut off.
    const QFontMetrics metrics = form->Label1->fontMetrics();
    // Word wrap is on, so a label narrower than its text could break it over lines; a width that
    // holds the whole text rules that out.
    QVERIFY(form->Label1->width() >= metrics.horizontalAdvance(form->Label1->text()));
    QVERIFY(form->Label1->height() >= metrics.height());
    QVERIFY(form->Label1->wordWrap());
  }

  void fonts() {
    // "宋体" resolves to an installed CJK face through its substitutes.
    QVERIFY(!QFont::substitutes(QStringLiteral("宋体")).isEmpty());
    QVERIFY(QFontMetrics(form->font()).inFontUcs4(U'生'));
  }

  void radioButtonsAreExclusive() {
    const QList<QRadioButton*> radios = {form->RadioButton1, form->RadioButton2, form->RadioButton3,
                                         form->RadioButton4, form->RadioButton5};
    // RadioButton3 comes twice in a row: a click on a button that is already checked must leave it
    // checked.
    for (QRadioButton* pick : {form->RadioButton4, form->RadioButton2, form->RadioButton5, form->RadioButton1,
                               form->RadioButton3, form->RadioButton3}) {
      // The click goes near the left edge, onto the round mark. A radio button reacts within its
      // mark and text, so the centre of a wide control with a short text could miss it.
      QTest::mouseClick(pick, Qt::LeftButton, {}, QPoint(6, pick->height() / 2));
      int checked = 0;
      for (QRadioButton* radio : radios) checked += radio->isChecked() ? 1 : 0;
      QCOMPARE(checked, 1);
      QVERIFY(pick->isChecked());
    }
  }

  // ---- picture intake -----------------------------------------------------

  void dropThreePictures() {
    // Width and folder differ from picture to picture, so the final state tells which one was
    // opened last: width 3 and folder c/.
    const QString one = Write("a/one.png", Picture(1, 1));
    const QString two = Write("b/two.png", Picture(2, 2));
    const QString three = Write("c/three.png", Picture(3, 3));
    Drop({one, two, three});
    QCOMPARE(form->windowTitle(), three);
    QVERIFY(form->Image1->Graphic() != nullptr);
    QCOMPARE(form->Image1->Graphic()->Width(), 3);
    QCOMPARE(Folder(), PathIn("c/"));
    QVERIFY(boxes.isEmpty());
  }

  void dropStopsAtFirstFailure() {
    const QString first = Write("a/first.png", Picture(2, 1));
    // Seven bytes that do not start with the PNG signature, under a .png name, so the failure
    // comes from the content and not from the extension. If the third file were still opened, the
    // caption would show its name.
    const QString damaged = Write("b/damaged.png", test::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    const QString third = Write("c/third.png", Picture(3, 1));
    Drop({first, damaged, third});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, ExpectedError(EPNGInvalidFileHeader::Message));
    QCOMPARE(boxes[0].title, QStringLiteral("Velmora"));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // The caption holds the damaged name; picture and folder stay the first's.
    QCOMPARE(form->windowTitle(), damaged);
    QCOMPARE(form->Image1->Graphic()->Width(), 2);
    QCOMPARE(Folder(), PathIn("a/"));
  }

  void dropOfALongNameIsReadWhole() {
    // Six folders of 200 characters: a name of more than 1,200 characters.
    std::string relative;
    // Each folder name stays below the usual limit of 255 bytes for one name, while the whole
    // grows: 6 times 201 characters with the slashes is 1206, and "picture.png" makes 1217 before
    // the test folder is added.
    for (int i = 0; i < 6; ++i) relative += std::string(200, static_cast<char>('a' + i)) + "/";
    const QString name = Write(relative + "picture.png", Picture(2, 3));
    QVERIFY(name.size() > 1200);
    Drop({name});
    QVERIFY(boxes.isEmpty());
    QCOMPARE(form->windowTitle(), name);
    QCOMPARE(form->Image1->Graphic()->Height(), 3);
    QCOMPARE(Folder(), PathIn(relative));
  }

  void dropReachesTheWindowOverAnyControl() {
    // Qt hands a drop to the nearest widget up the parent chain that accepts
    // drops: with the window the only one, a drop over any control reaches it.
    QVERIFY(form->acceptDrops());
    // Text boxes accept drops by default in Qt, so they have to be switched off one by one.
    // findChildren() is recursive and also covers inner widgets such as a text box's viewport.
    for (QWidget* child : form->findChildren<QWidget*>())
      QVERIFY2(!child->acceptDrops(), qPrintable(child->objectName() + " " + child->metaObject()->className()));
    // A drag without file names is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    QVERIFY(!enter.isAccepted());
  }

  void openFile_data() {
    QTest::addColumn<QString>("name");     // under the test folder
    QTest::addColumn<QString>("content");  // "picture", "empty", "folder" or "none"
    QTest::addColumn<QString>("error");    // the error box text; empty on success; %1 = full path
    QTest::newRow("upper-case extension") << "LOGO.PNG" << "picture" << "";
    // The rows that expect an extension error hold valid PNG data, so the name alone decides their
    // result. The text repeats the extension in the case it was written.
    QTest::newRow("JPG") << "photo.JPG" << "picture" << "Unknown picture file extension (.JPG)";
    QTest::newRow("no extension") << "noext" << "picture" << "Unknown picture file extension (.)";
    QTest::newRow("dot in folder only") << "old.pics/file" << "picture" << "Unknown picture file extension (.)";
    QTest::newRow("folder named .png") << "dir.png" << "folder" << "Cannot open file \"%1\". Is a directory.";
    QTest::newRow("missing file") << "missing.png" << "none" << "Cannot open file \"%1\". No such file or directory.";
    QTest::newRow("empty png") << "empty.png" << "empty" << ExpectedError(EPNGInvalidFileHeader::Message);
    QTest::newRow("caption placeholder") << "a[*]b.png" << "picture" << "";
    // On this platform a backslash is an ordinary character in a name, so the file lies directly
    // in the test folder and the output folder must not become "C:\Art".
    QTest::newRow("backslash and colon are plain") << "C:\\Art\\app.png" << "picture" << "";
  }

  void openFile() {
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, error);
    const std::string relative = name.toStdString();
    // With content "none" the path stays as it is here: a file that does not exist in a folder
    // that does.
    QString path = PathIn(relative);
    if (content == "picture") path = Write(relative, Picture(2, 2));
    if (content == "empty") path = Write(relative, {});
    if (content == "folder") fs::create_directories(relative.empty() ? dir->Path() : dir->File(relative));
    // An earlier picture, to see what a failure keeps.
    form->OpenFile(Write("earlier/pic.png", Picture(5, 5)).toStdString());
    // The open under test goes through RunHandler, so a failure is expected as one recorded box
    // and not as an exception leaving the test. The earlier picture is opened directly.
    ui::RunHandler([&] { form->OpenFile(path.toStdString()); });
    // Qt reads a single "[*]" in a window title as the place of its modified mark, and a doubled
    // one as the literal text. "a[*]b.png" is thus stored as "a[*][*]b.png" and folded back here.
    // The native window's title on the next line has passed through Qt's own conversion and must
    // equal the path as it stands.
    QCOMPARE(form->windowTitle().replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")), path);
    QCOMPARE(form->windowHandle()->title(), path);
    if (error.isEmpty()) {
      QVERIFY(boxes.isEmpty());
      // The new picture is 2 wide and the earlier one 5, so the width tells which one is held. On
      // failure the caption already has the new name, while picture and folder remain the earlier
      // ones.
      QCOMPARE(form->Image1->Graphic()->Width(), 2);
      QCOMPARE(Folder(), PathIn(""));
    } else {
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].text, QString(error).replace(QStringLiteral("%1"), path));
      QCOMPARE(form->Image1->Graphic()->Width(), 5);
      QCOMPARE(Folder(), PathIn("earlier/"));
    }
  }

  void copyData_data() {
    QTest::addColumn<QString>("name");     // %1 = the test folder with "/"
    QTest::addColumn<QString>("shape");    // how the bytes end: nul, bare, odd, junk; or empty
    QTest::addColumn<QString>("error");    // the error box text; empty on success
    QTest::addColumn<QString>("folder");   // the output folder afterwards; %1 as above
    QTest::newRow("name with NUL") << "%1pic.png" << "nul" << "" << "%1";
    QTest::newRow("cbData 0") << "" << "empty" << "Unknown picture file extension (.)" << "%1previous/";
    QTest::newRow("without NUL") << "%1pic.png" << "bare" << "" << "%1";
    QTest::newRow("odd last byte") << "%1pic.png" << "odd" << "" << "%1";
    QTest::newRow("NUL ends the name") << "%1pic.png" << "junk" << "" << "%1";
    QTest::newRow("non-ASCII name") << "%1图标.png" << "nul" << "" << "%1";
    QTest::newRow("name without folder") << "pic.png" << "nul" << "" << "";
    QTest::newRow("unknown extension") << "pic.JPG" << "nul" << "Unknown picture file extension (.JPG)"
                                       << "%1previous/";
  }

  void copyData() {
    QFETCH(QString, name);
    QFETCH(QString, shape);
    QFETCH(QString, error);
    QFETCH(QString, folder);
    const QString base = PathIn("");
    name.replace(QStringLiteral("%1"), base);
    folder.replace(QStringLiteral("%1"), base);
    std::vector<std::uint8_t> bytes;
    // UTF-16 with the low byte first: 'p' becomes 70 00 and '图' (U+56FE) becomes FE 56, in
    // hexadecimal.
    for (const char16_t unit : name.toStdU16String()) bytes.insert(bytes.end(), {std::uint8_t(unit), std::uint8_t(unit >> 8)});
    // The terminator is a full two-byte unit. "junk" adds more units behind it, which must not
    // become part of the name; "odd" adds half a unit to a name without terminator, which must be
    // dropped; "bare" and "empty" add nothing.
    if (shape == "nul" || shape == "junk") bytes.insert(bytes.end(), {0, 0});
    if (shape == "junk") bytes.insert(bytes.end(), {'x', 0, '.', 0, 'p', 0, 0, 0});
    if (shape == "odd") bytes.push_back('x');

    Write("pic.png", Picture(4, 4));
    Write("图标.png", Picture(4, 4));
    // An earlier picture, to see what a failure keeps.
    form->OpenFile(Write("previous/pic.png", Picture(5, 5)).toStdString());
    // A name without folder is opened against the current folder.
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process, so it is set before the request is sent and
    // holds while the window opens the name. It is put back before the first QCOMPARE, because a
    // failed comparison returns at once and would leave later tests in a folder that has been
    // removed.
    fs::current_path(dir->Path());
    std::int64_t reply = -1;
    const int sendError = SendCopyData(bytes, reply);
    fs::current_path(previous);
    QCOMPARE(sendError, 0);
    // The reply is 0 in the failing rows too: the sender learns that the request was handled,
    // while the failure itself is shown in the box.
    QCOMPARE(reply, std::int64_t{0});
    QCOMPARE(form->windowTitle(), name);
    QCOMPARE(Folder(), folder);
    if (error.isEmpty()) {
      QVERIFY(boxes.isEmpty());
      QCOMPARE(form->Image1->Graphic()->Width(), 4);
    } else {
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].text, error);
      QCOMPARE(form->Image1->Graphic()->Width(), 5);
    }
    QCOMPARE(form->CopyDataChannel()->PendingConnections(), std::size_t{0});
  }

  void copyDataAnswersAfterTheErrorBoxCloses() {
    std::atomic<bool> answered{false};
    // Starts as true so that the test also fails when no box opens and the callback does not run.
    bool answeredWhileOpen = true;
    whileBoxOpen = [&] {
      QThread::msleep(100);  // time enough for an early answer to arrive
      answeredWhileOpen = answered;
    };
    std::int64_t reply = -1;
    const auto name = platform::Utf16LeWithNul(dir->File("missing.png"));
    // The flag passed here is set by the sender thread once its call has returned. The callback
    // sleeps on the window's thread, which leaves the sender free to run, so an answer sent too
    // early would already be visible in the flag.
    QCOMPARE(SendCopyData(name, reply, &answered), 0);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].text.startsWith("Cannot open file"));
    QVERIFY(!answeredWhileOpen);
    QCOMPARE(reply, std::int64_t{0});
  }

  void copyDataRefusesOtherUsers() {
    // Allows a user id other than the one this process runs under, so the test's own request is
    // the foreign one. The reply keeps its initial -1, and caption and preview remain as at the
    // start.
    form->CopyDataChannel()->Server().SetAllowedUser(::geteuid() + 1);
    Write("pic.png", Picture(4, 4));
    std::int64_t reply = -1;
    QVERIFY(SendCopyData(platform::Utf16LeWithNul(dir->File("pic.png")), reply) != 0);
    QCOMPARE(reply, std::int64_t{-1});
    QCOMPARE(form->windowTitle(), QStringLiteral("Velmora1.0"));
    QVERIFY(form->Image1->Graphic() == nullptr);
  }

  // ---- generation -----------------------------------------------------------

  void generate_data() {
    QTest::addColumn<int>("preset");
    for (const Preset preset : kAllPresets)
      QTest::newRow(std::string(PresetName(preset)).c_str()) << static_cast<int>(preset);
  }

  void generate() {
    QFETCH(int, preset);
    // The number is the enumerator's value, yet it indexes both kAllPresets and the list of radio
    // buttons. Enum, array and buttons must therefore keep the same order.
    const auto sizes = PresetSizes(kAllPresets[static_cast<std::size_t>(preset)]);
    const QList<QRadioButton*> radios = {form->RadioButton1, form->RadioButton2, form->RadioButton3,
                                         form->RadioButton4, form->RadioButton5};
    radios[preset]->setChecked(true);
    QVERIFY(form->Session().ChosenPreset() == kAllPresets[static_cast<std::size_t>(preset)]);
    // A picture that is not square, with transparency, to be stretched.
    test::Bytes samples;
    // Eighteen RGBA pixels (colour type 6). Alpha runs from 0 to 17 * 15 = 255, from fully
    // transparent to opaque, and red reaches 17 * 13 = 221, so nothing wraps.
    for (int i = 0; i < 6 * 3; ++i) samples.insert(samples.end(), {static_cast<std::uint8_t>(i * 13), 90, 30,
                                                                   static_cast<std::uint8_t>(i * 15)});
    const QString picture = Write("art/app.png", test::SimplePng(6, 3, 6, samples));
    form->OpenFile(picture.toStdString());
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());

    // Exactly the preset's files, each what the core writes for this picture.
    test::TempDir reference;
    TSurface work;
    const auto graphic = LoadPicture(picture.toStdString());
    // The same picture goes through the core directly into a second folder. Comparing bytes with
    // these files shows that the window adds nothing of its own to the result.
    GenerateIconSet(*graphic, reference.Path() + "/", sizes, work);
    // The memo starts with its own name as text, and the run appends one line per size, such as
    // "16*16", in the order of sizes.
    QStringList expectedLines = {QStringLiteral("Memo1")};
    std::set<std::string> expectedFiles = {"app.png"};
    for (const int n : sizes) {
      const std::string file = std::to_string(n) + "x" + std::to_string(n) + ".png";
      expectedFiles.insert(file);
      expectedLines.append(QStringLiteral("%1*%1").arg(n));
      const test::Bytes written = test::ReadFile(dir->File("art/" + file));
      QVERIFY(written == test::ReadFile(reference.File(file)));
      const test::Decoded decoded = test::DecodeWithLibpng(written);
      QCOMPARE(decoded.width, n);
      QCOMPARE(decoded.height, n);
      // Colour type 2 has no alpha channel: the icons are opaque even though the source has
      // transparent pixels.
      QCOMPARE(decoded.colorType, 2);
    }
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir->File("art"))) files.insert(entry.path().filename().string());
    // Comparing whole sets also catches a file too many. The source picture is in the set because
    // the icons are written into its folder.
    QCOMPARE(files, expectedFiles);
    QCOMPARE(form->Memo1->toPlainText().split('\n'), expectedLines);
    QCOMPARE(form->Image2->size(), QSize(sizes.back(), sizes.back()));
    QVERIFY(!form->Image2->isVisible() && !form->Memo1->isVisible());
    // The caption and preview stay as they were.
    QCOMPARE(form->windowTitle(), picture);
  }

  void generateWithoutFolderShowsTheInformationBox() {
    // No picture yet; then a picture under a name without folder.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    Write("bare.png", Picture(2, 2));
    const fs::path previous = fs::current_path();
    fs::current_path(dir->Path());
    form->OpenFile("bare.png");
    fs::current_path(previous);
    QVERIFY(form->Image1->Graphic() != nullptr);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(boxes.size(), 2);
    // Both clicks must give the same box: without a picture, and with a picture whose name has no
    // folder, which leaves the output folder empty. The one button serves as default and as escape
    // button.
    for (const CapturedBox& box : boxes) {
      QCOMPARE(box.title, QStringLiteral("Velmora"));
      QCOMPARE(box.text, QStringLiteral("空空如也"));
      QCOMPARE(box.icon, QMessageBox::NoIcon);
      QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
      QCOMPARE(box.defaultButton, QStringLiteral("OK"));
      QCOMPARE(box.escapeButton, QStringLiteral("OK"));
    }
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Memo1"));
    QCOMPARE(form->Image2->size(), TableSize("Image2"));
    QVERIFY(!fs::exists(dir->File("16x16.png")));
  }

  void generationFailureShowsTheErrorBoxAndKeepsEarlierFiles() {
    const QString picture = Write("art/app.png", Picture(3, 3));
    // A folder that has the file's name blocks its creation whatever rights the user has.
    fs::create_directories(dir->File("art/32x32.png"));  // the file for 32 cannot be created
    form->OpenFile(picture.toStdString());
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Velmora"));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(boxes[0].text, QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(PathIn("art/32x32.png")));
    QVERIFY(fs::exists(dir->File("art/16x16.png")));
    QVERIFY(!fs::exists(dir->File("art/48x48.png")));
    QVERIFY(!fs::exists(dir->File("art/256x256.png")));
    // Size 32 is in the memo and on Image2 although its file failed, so both are updated before
    // the file is written. The run stops there: 16 stays on disk, and 48 and 256 are not
    // attempted.
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Memo1\n16*16\n32*32"));
    QCOMPARE(form->Image2->size(), QSize(32, 32));
    // The program goes on: a second click runs again and meets the same failure.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(boxes.size(), 2);
  }

  void failureEscapingAHandlerIsShownAndTheLoopGoesOn() {
    // The exception leaves a timer callback inside the event loop, not a button's handler, so it
    // is the application that has to catch it. QTRY_COMPARE runs the loop until the box is
    // recorded or its time is up.
    QTimer::singleShot(0, form, [] { throw EInvalidGraphic("Bitmap image is not valid"); });
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Bitmap image is not valid."));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    bool ranAfter = false;
    QTimer::singleShot(0, form, [&] { ranAfter = true; });
    QTRY_VERIFY(ranAfter);
  }

  // ---- links, style, preview, closing -------------------------------------

  void links() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    // The version is read at each click, joined without escaping.
    form->Edit_SoftVer->setText(QStringLiteral("2.5b"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // Removed before the first comparison, which may return early: the handler refers to catcher,
    // a local of this test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QStringList urls;
    for (const QUrl& url : catcher.urls) urls.append(url.toString());
    QCOMPARE(urls, (QStringList{QStringLiteral("https://www.tavrelo.example/?v=Tavrelo1.0"),
                                QStringLiteral("https://toolbox.tavrelo.example/?v=Tavrelo1.0"),
                                QStringLiteral("https://www.tavrelo.example/?v=Tavrelo2.5b"),
                                QStringLiteral("https://www.tavrelo.example/?v=Tavrelo2.5b")}));
    // The About page shows the update link's host.
    QCOMPARE(catcher.urls[0].host(), form->Label1->text());
    QVERIFY(boxes.isEmpty());
  }

  void style() {
    auto* application = static_cast<TApplication*>(QCoreApplication::instance());
    QCOMPARE(TApplication::RegisteredStyles().value(QStringLiteral("Sapphire Kamri")),
             QStringLiteral(":/velmora/styles/SapphireKamri.qss"));
    const QString applied = application->styleSheet();
    QVERIFY(applied.contains(QStringLiteral("Sapphire Kamri")));
    // The second argument decides whether a missing style is reported: false just returns false,
    // true also shows a box. That box has its own title and button, unlike the program's error
    // box.
    QVERIFY(!application->TrySetStyle(QStringLiteral("Amber Night"), false));
    QVERIFY(boxes.isEmpty());
    QVERIFY(!application->TrySetStyle(QStringLiteral("Amber Night"), true));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(boxes[0].text, QStringLiteral("Style 'Amber Night' not found"));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].buttons, QStringList{QStringLiteral("&Close")});
    QCOMPARE(boxes[0].escapeButton, QStringLiteral("&Close"));
    QCOMPARE(application->styleSheet(), applied);  // the look stays as it was
  }

  void preview() {
    // Left pixel opaque red, right pixel fully transparent.
    const QString picture = Write("p.png", test::SimplePng(2, 1, 6, {255, 0, 0, 255, 0, 0, 255, 0}));
    const QImage before = form->Image1->grab().toImage();
    form->OpenFile(picture.toStdString());
    const QColor background = form->GroupBox2->palette().color(form->GroupBox2->backgroundRole());
    // Stretched over the whole area without smoothing: a hard edge at the
    // middle column, transparency showing the box background.
    const QImage shown = form->Image1->grab().toImage();
    QCOMPARE(shown.size(), TableSize("Image1"));
    for (const int y : {0, 44, 88}) {
      QCOMPARE(shown.pixelColor(0, y), QColor(255, 0, 0));
      QCOMPARE(shown.pixelColor(45, y), QColor(255, 0, 0));
      QCOMPARE(shown.pixelColor(46, y), background);
      QCOMPARE(shown.pixelColor(90, y), background);
    }
    QVERIFY(before != shown);
    QVERIFY(ui::TImage().Render(1, 1, Qt::black).isNull());  // nothing held, nothing drawn

    // A picture that fails to draw leaves the box empty and raises no box
    // from a repaint.
    form->Image1->SetGraphic(std::make_unique<FailingGraphic>());
    // grab() paints the control at once, so the drawing failure happens inside this call and must
    // be dealt with there. The last check makes sure the red picture from before is not left on
    // view.
    const QImage failed = form->Image1->grab().toImage();
    form->Image1->repaint();
    QVERIFY(boxes.isEmpty());
    QVERIFY(failed.pixelColor(10, 10) != QColor(255, 0, 0));
  }

  // The closed window is still read here and deleted in cleanup(), so closing must hide it without
  // deleting it.
  void exitButtonCloses() {
    QVERIFY(form->isVisible());
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(boxes.isEmpty());
  }
};

// Written out in place of QTEST_MAIN because the tests need a TApplication, which must exist
// before the first widget. The exit status is 0 when every test passed.
int main(int argc, char** argv) {
  TApplication application(argc, argv);
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
