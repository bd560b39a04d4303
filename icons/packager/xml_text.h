// Text for the small XML files of the platform sets (Android resources,
// storyboards): characters that XML gives a meaning escaped.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text with &, <, >, " and ' written as entities, fit for element
// content and for attribute values in either quote.
std::string XmlEscaped(std::string_view text);

}  // namespace velmora
