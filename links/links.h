// The web links: an address built from a prefix, the product code and the
// version text, handed to the desktop's browser.
#pragma once

#include <QString>

namespace velmora::links {

// prefix + productCode + version, joined as they are: no separator, no
// escaping.
QString LinkAddress(const QString& prefix, const QString& productCode, const QString& version);

// Hands the address to the desktop's default browser and returns at once;
// a failure to open it is not reported.
void OpenLink(const QString& address);

}  // namespace velmora::links
