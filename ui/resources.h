// The compiled-in resources: application icon and style sheets.
#pragma once

namespace velmora::ui {

// Registers the resources; safe to call more than once.
void InitResources();

}  // namespace velmora::ui
