#include "icons/desktop_icons.h"

#include <map>
#include <vector>

#include "graphics/icns_writer.h"
#include "graphics/ico_writer.h"
#include "graphics/png_rgba_writer.h"

namespace velmora {

PlannedFile PlanIco(IconRenderer& renderer, const std::string& path, std::span<const int> sizes,
                    const IconStyle& style) {
  std::vector<int> edges(sizes.begin(), sizes.end());
  return {path, [&renderer, edges, style] {
            std::vector<RgbaImage> images;
            images.reserve(edges.size());
            for (const int n : edges) images.push_back(renderer.Icon(n, style.paddingPercent, style.background));
            return EncodeIco(images);
          }};
}

PlannedFile PlanIcns(IconRenderer& renderer, const std::string& path, const IconStyle& style) {
  return {path, [&renderer, style] {
            std::map<int, Bytes> pngs;
            std::vector<IcnsElement> elements;
            for (const IcnsType& t : kIcnsPngTypes) {
              auto found = pngs.find(t.pixels);
              if (found == pngs.end())
                found = pngs.emplace(t.pixels, EncodeIconPng(renderer.Icon(t.pixels, style.paddingPercent,
                                                                           style.background)))
                            .first;
              elements.push_back({t.type, found->second});
            }
            return EncodeIcns(elements);
          }};
}

}  // namespace velmora
