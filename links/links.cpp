#include "links/links.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmora::links {

QString LinkAddress(const QString& prefix, const QString& productCode, const QString& version) {
  return prefix + productCode + version;
}

void OpenLink(const QString& address) {
  // The desktop's opener runs detached: nothing waits for the browser, and
  // the result is ignored on purpose.
  (void)QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

}  // namespace velmora::links
