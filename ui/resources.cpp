#include "ui/resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used at global scope.
static void InitVelmoraResources() { Q_INIT_RESOURCE(velmora); }

namespace velmora::ui {

void InitResources() {
  static const bool done = (InitVelmoraResources(), true);
  (void)done;
}

}  // namespace velmora::ui
