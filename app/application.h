// The application object: title, style, and the default failure handler.
#pragma once

#include <QApplication>
#include <QMap>
#include <QString>

namespace velmora {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  // The application title: the caption of the program's message boxes.
  void SetTitle(const QString& title);
  QString Title() const;

  // The styles among the program's resources, by the name each file holds
  // in its first line ("/* Style name: <name> */"), mapped to the resource.
  static QMap<QString, QString> RegisteredStyles();

  // Applies a registered style to the whole application. When there is no
  // style of that name and showErrorDialog is set, shows the dialog
  // "Style '<name>' not found"; the application keeps its current look.
  bool TrySetStyle(const QString& name, bool showErrorDialog);

  // Last line of defence: a failure that escapes an event handler ends that
  // handler and is shown in the error box; the loop goes on.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
