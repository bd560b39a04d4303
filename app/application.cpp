#include "app/application.h"

#include <QDirIterator>
#include <QFile>

#include "ui/boxes.h"
#include "ui/resources.h"
#include "velmora/version.h"

namespace velmora {

namespace {

const QString kStyleFolder = QStringLiteral(":/velmora/styles");
const QString kNameTag = QStringLiteral("Style name:");

// The name a style sheet holds in its first line, or empty.
QString StyleNameOf(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString first = QString::fromUtf8(file.readLine()).trimmed();
  const qsizetype at = first.indexOf(kNameTag);
  if (!first.startsWith(QStringLiteral("/*")) || !first.endsWith(QStringLiteral("*/")) || at < 0) return {};
  QString name = first.mid(at + kNameTag.size());
  name.chop(2);
  return name.trimmed();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  ui::InitResources();
  setApplicationName(QStringLiteral("velmora"));
  setApplicationVersion(QString::fromUtf8(kVersion));
  setDesktopFileName(QStringLiteral("velmora"));
  setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));
}

void TApplication::SetTitle(const QString& title) { ui::SetApplicationTitle(title); }

QString TApplication::Title() const { return ui::ApplicationTitle(); }

QMap<QString, QString> TApplication::RegisteredStyles() {
  QMap<QString, QString> styles;
  QDirIterator it(kStyleFolder, {QStringLiteral("*.qss")}, QDir::Files);
  while (it.hasNext()) {
    const QString resource = it.next();
    const QString name = StyleNameOf(resource);
    if (!name.isEmpty()) styles.insert(name, resource);
  }
  return styles;
}

bool TApplication::TrySetStyle(const QString& name, bool showErrorDialog) {
  const QMap<QString, QString> styles = RegisteredStyles();
  QFile file(styles.value(name));
  if (!styles.contains(name) || !file.open(QIODevice::ReadOnly)) {
    if (showErrorDialog) {
      const auto box = ui::MakeStyleNotFoundBox(name);
      ui::ShowBox(*box);
    }
    return false;
  }
  setStyleSheet(QString::fromUtf8(file.readAll()));
  return true;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ui::RunHandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace velmora
