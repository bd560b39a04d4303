// The web addresses of the two link buttons and the About page: the one
// place where they are set.
//
// Both prefixes use https: an update page fetched in clear text could be
// altered on its way to the user.
#pragma once

namespace velmora::links {

// The maker's web site, shown as plain text on the About page.
inline constexpr const char* MakerWebAddress = "www.tavrelo.example";

// The software-update page: scheme, the maker's host, path "/" and the query
// key v; the product code and the version text follow.
inline constexpr const char* UpdateLinkPrefix = "https://www.tavrelo.example/?v=";

// The online text toolbox site, of the same form.
inline constexpr const char* ToolboxLinkPrefix = "https://toolbox.tavrelo.example/?v=";

}  // namespace velmora::links
