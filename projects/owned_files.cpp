#include "projects/owned_files.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <tuple>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "icons/packager/macos_set.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "projects/text_edits.h"

namespace velmora::projects {

namespace {

// The largest owned file read: manifests and Contents.json files are a few
// kilobytes.
constexpr std::uint64_t kMaxOwnedFileBytes = 4 << 20;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::optional<std::string> ReadOwnedFile(const std::string& path) {
  std::error_code missing;
  if (!std::filesystem::exists(platform::PathOf(path), missing)) return std::nullopt;
  std::string text;
  if (const int error = platform::ReadWholeText(path, kMaxOwnedFileBytes, text); error != 0)
    throw OwnedFileError(path + ": cannot be read: " + platform::SystemErrorText(error));
  return text;
}

// An XML file of the project as pugixml reads it (the encoding from its
// bytes); false when it cannot be read or is not XML.
bool LoadXmlFile(pugi::xml_document& document, const std::string& path) {
  std::string text;
  if (platform::ReadWholeText(path, kMaxOwnedFileBytes, text) != 0) return false;
  return static_cast<bool>(document.load_buffer(text.data(), text.size()));
}

// nlohmann's value as the catalog writer's, members in the file's order.
Json FromParsed(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      std::vector<JsonMember> members;
      for (const auto& [key, member] : value.items()) members.push_back({key, FromParsed(member)});
      return Json::Object(std::move(members));
    }
    case nlohmann::json::value_t::array: {
      std::vector<Json> items;
      for (const auto& item : value) items.push_back(FromParsed(item));
      return Json::Array(std::move(items));
    }
    case nlohmann::json::value_t::string: return Json::String(value.get<std::string>());
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::null: return Json::Literal(value.dump());
    default: return Json::NumberText(value.dump());
  }
}

// What makes two entries of "images" the same slot: idiom, size, scale and
// appearance.
using SlotKey = std::tuple<std::string, std::string, std::string, std::string>;

std::string StringMember(const nlohmann::ordered_json& entry, const char* name) {
  const auto found = entry.find(name);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

SlotKey KeyOf(const nlohmann::ordered_json& entry) {
  std::string luminosity;
  if (const auto appearances = entry.find("appearances"); appearances != entry.end() && appearances->is_array())
    for (const auto& a : *appearances)
      if (a.is_object() && StringMember(a, "appearance") == "luminosity") luminosity = StringMember(a, "value");
  return {StringMember(entry, "idiom"), StringMember(entry, "size"), StringMember(entry, "scale"), luminosity};
}

// The same of an entry as the catalog writer holds it.
const Json* MemberOf(const Json& object, std::string_view name) {
  for (const auto& [key, value] : object.members)
    if (key == name) return &value;
  return nullptr;
}

std::string TextOf(const Json* value) { return value != nullptr && value->kind == Json::Kind::String ? value->text : ""; }

SlotKey KeyOf(const Json& entry) {
  std::string luminosity;
  if (const Json* appearances = MemberOf(entry, "appearances"))
    for (const Json& a : appearances->items)
      if (TextOf(MemberOf(a, "appearance")) == "luminosity") luminosity = TextOf(MemberOf(a, "value"));
  return {TextOf(MemberOf(entry, "idiom")), TextOf(MemberOf(entry, "size")), TextOf(MemberOf(entry, "scale")), luminosity};
}

SlotKey KeyOf(const IosIconSlot& slot, IosAppearance appearance) {
  return {std::string(slot.idiom), std::string(slot.size), slot.scale == 0 ? "" : std::to_string(slot.scale) + "x",
          std::string(IosLuminosity(appearance))};
}

}  // namespace

std::optional<ExistingIosSet> ReadExistingIosSet(const std::string& catalog) {
  const std::string path = JoinPath(IosSetFolder(catalog), "Contents.json");
  const std::optional<std::string> text = ReadOwnedFile(path);
  if (!text) return std::nullopt;
  auto parsed = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::parse(*text, nullptr, false));
  if (parsed->is_discarded() || !parsed->is_object())
    throw OwnedFileError(path + ": is not a JSON object; mend it or remove the set");
  if (parsed->contains("images") && !(*parsed)["images"].is_array())
    throw OwnedFileError(path + ": \"images\" is not an array; mend it or remove the set");
  ExistingIosSet set;
  auto names = std::make_shared<std::map<SlotKey, std::string>>();
  if (parsed->contains("images"))
    for (const auto& entry : (*parsed)["images"]) {
      if (!entry.is_object()) continue;
      const std::string idiom = StringMember(entry, "idiom");
      // Every size: the iPhone and iPad slots of older Xcode, or the
      // universal slots with a scale of current Xcode (the single size has
      // none).
      if (idiom == "iphone" || idiom == "ipad" || (idiom == "universal" && !StringMember(entry, "scale").empty()))
        set.legacy = true;
      if (const std::string file = StringMember(entry, "filename"); !file.empty() && file.find('/') == std::string::npos)
        names->emplace(KeyOf(entry), file);
    }
  set.layout.fileName = [names](const IosIconSlot& slot, IosAppearance appearance) {
    const auto found = names->find(KeyOf(slot, appearance));
    return found != names->end() ? found->second : IosIconFileName(slot.pixels, appearance);
  };
  // The file's entries in their order, each slot of ours in place of the
  // entry of that slot; ours that it lacks after them; the other members
  // as they are.
  set.layout.contents = [parsed](std::vector<Json> ours) {
    std::map<SlotKey, std::size_t> index;
    for (std::size_t i = 0; i < ours.size(); ++i) index.emplace(KeyOf(ours[i]), i);
    std::vector<Json> images;
    std::vector<bool> used(ours.size(), false);
    if (parsed->contains("images"))
      for (const auto& entry : (*parsed)["images"]) {
        const auto found = entry.is_object() ? index.find(KeyOf(entry)) : index.end();
        if (found == index.end()) {
          images.push_back(FromParsed(entry));
        } else if (!used[found->second]) {
          images.push_back(ours[found->second]);
          used[found->second] = true;
        }
      }
    for (std::size_t i = 0; i < ours.size(); ++i)
      if (!used[i]) images.push_back(ours[i]);
    std::vector<JsonMember> members;
    bool haveImages = false;
    for (const auto& [key, value] : parsed->items()) {
      if (key == "images") {
        members.push_back({key, Json::Array(images)});
        haveImages = true;
      } else {
        members.push_back({key, FromParsed(value)});
      }
    }
    if (!haveImages) members.insert(members.begin(), {"images", Json::Array(images)});
    return WriteJson(Json::Object(std::move(members)));
  };
  return set;
}

std::optional<std::vector<MacSetFile>> ReadExistingMacSet(const std::string& catalog) {
  const std::string path = JoinPath(MacosSetFolder(catalog), "Contents.json");
  const std::optional<std::string> text = ReadOwnedFile(path);
  if (!text) return std::nullopt;
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || (parsed.contains("images") && !parsed["images"].is_array()))
    throw OwnedFileError(path + ": is not the JSON of an app icon set; mend it or remove the set");
  std::vector<MacSetFile> files;
  if (!parsed.contains("images")) return files;
  for (const auto& entry : parsed["images"]) {
    if (!entry.is_object() || entry.value("idiom", "") != "mac") continue;
    const std::string name = entry.value("filename", "");
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) continue;
    // "16x16" and "2x": the points of a square and the scale, whole
    // numbers in a macOS set.
    const std::string size = entry.value("size", ""), scale = entry.value("scale", "1x");
    int points = 0, times = 0, height = 0;
    char x1 = 0, x2 = 0;
    if (std::sscanf(size.c_str(), "%d%c%d", &points, &x1, &height) != 3 || x1 != 'x' || height != points ||
        std::sscanf(scale.c_str(), "%d%c", &times, &x2) != 2 || x2 != 'x' || points < 1 || points > 1024 ||
        times < 1 || times > 2)
      throw OwnedFileError(path + ": '" + name + "' has the size " + size + " at " + scale +
                           ", not a macOS icon's; mend it or remove the set");
    bool known = false;
    for (const MacSetFile& file : files) known = known || file.name == name;
    if (!known) files.push_back({name, points * times});
  }
  return files;
}

namespace {

constexpr std::string_view kAndroidNamespace = "http://schemas.android.com/apk/res/android";

// The attribute values of the launcher icons.
constexpr std::pair<std::string_view, std::string_view> kManifestIcons[] = {
    {"icon", "@mipmap/ic_launcher"},
    {"roundIcon", "@mipmap/ic_launcher_round"},
};

}  // namespace

namespace {

// A manifest read by pugixml, with the prefix it binds to Android's
// namespace ("android" as a rule).
struct ParsedManifest {
  pugi::xml_document document;
  pugi::xml_node manifest, application;
  std::string prefix;
};

void ParseManifest(const std::string& text, const std::string& path, ParsedManifest& parsed) {
  const pugi::xml_parse_result result =
      parsed.document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw OwnedFileError(path + ": is not XML (" + result.description() + ")");
  parsed.manifest = parsed.document.child("manifest");
  if (!parsed.manifest) throw OwnedFileError(path + ": has no <manifest>");
  for (const pugi::xml_attribute a : parsed.manifest.attributes()) {
    const std::string name = a.name();
    if (name.rfind("xmlns:", 0) == 0 && a.value() == kAndroidNamespace) parsed.prefix = name.substr(6);
  }
  if (parsed.prefix.empty()) throw OwnedFileError(path + ": <manifest> does not bind Android's namespace");
  parsed.application = parsed.manifest.child("application");
  if (!parsed.application) throw OwnedFileError(path + ": has no <application>");
}

// Where the element's name starts in the text, as pugixml tells it, checked
// to follow its '<'.
std::size_t ElementNameAt(const std::string& text, const std::string& path, const pugi::xml_node& element) {
  const std::ptrdiff_t at = element.offset_debug();
  if (at < 1 || static_cast<std::size_t>(at) >= text.size() || text[static_cast<std::size_t>(at) - 1] != '<')
    throw OwnedFileError(path + ": cannot place <" + std::string(element.name()) + "> in the text");
  return static_cast<std::size_t>(at);
}

// The text with the element's attributes (names without the prefix) set:
// a value replaced between its quotes, or a missing attribute added after
// the element's name, indented as the tag's other attributes are. The rest
// of the text stays byte for byte.
std::string SetAttributes(const std::string& text, const std::string& path, const pugi::xml_node& element,
                          const std::string& prefix, std::span<const std::pair<std::string, std::string>> attributes) {
  // The element's start tag in the text: from its name to the '>' outside
  // a quoted value.
  const std::string elementName = element.name();
  const std::size_t start = ElementNameAt(text, path, element);
  std::size_t end = start;
  for (char quote = 0; end < text.size(); ++end) {
    const char c = text[end];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (end >= text.size()) throw OwnedFileError(path + ": <" + elementName + "> does not end");
  std::string tag = text.substr(start, end - start);
  // The indentation of the attributes after the first, to add ours alike.
  std::string separator = " ";
  if (const std::size_t newline = tag.find('\n'); newline != std::string::npos) {
    std::size_t indentEnd = newline + 1;
    while (indentEnd < tag.size() && (tag[indentEnd] == ' ' || tag[indentEnd] == '\t')) ++indentEnd;
    // The line break as the tag has it (CR LF or LF).
    const std::size_t breakAt = newline > 0 && tag[newline - 1] == '\r' ? newline - 1 : newline;
    separator = tag.substr(breakAt, indentEnd - breakAt);
  }
  for (const auto& [name, value] : attributes) {
    const std::string qualified = prefix + ":" + name;
    const pugi::xml_attribute attribute = element.attribute(qualified.c_str());
    if (attribute && value == attribute.value()) continue;
    if (attribute) {
      // Its value between the quotes after "name=".
      std::size_t at = 0;
      while ((at = tag.find(qualified, at)) != std::string::npos) {
        const bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        std::size_t eq = at + qualified.size();
        while (eq < tag.size() && std::isspace(static_cast<unsigned char>(tag[eq]))) ++eq;
        if (boundary && eq < tag.size() && tag[eq] == '=') {
          std::size_t open = eq + 1;
          while (open < tag.size() && std::isspace(static_cast<unsigned char>(tag[open]))) ++open;
          const char quote = tag[open];
          const std::size_t close = tag.find(quote, open + 1);
          tag.replace(open + 1, close - open - 1, value);
          break;
        }
        at += qualified.size();
      }
    } else {
      tag.insert(elementName.size(), separator + qualified + "=\"" + value + "\"");
    }
  }
  return text.substr(0, start) + tag + text.substr(end);
}

// The activity the launcher starts: the one whose intent filter has the
// MAIN action and the LAUNCHER category.
pugi::xml_node LauncherActivity(const ParsedManifest& m) {
  const std::string name = m.prefix + ":name";
  for (const pugi::xml_node activity : m.application.children()) {
    const std::string element = activity.name();
    if (element != "activity" && element != "activity-alias") continue;
    for (const pugi::xml_node filter : activity.children("intent-filter")) {
      bool main = false, launcher = false;
      for (const pugi::xml_node action : filter.children("action"))
        main |= std::string_view(action.attribute(name.c_str()).value()) == "android.intent.action.MAIN";
      for (const pugi::xml_node category : filter.children("category"))
        launcher |= std::string_view(category.attribute(name.c_str()).value()) == "android.intent.category.LAUNCHER";
      if (main && launcher) return activity;
    }
  }
  return {};
}

}  // namespace

std::string WithManifestIcons(const std::string& text, const std::string& path) {
  ParsedManifest m;
  ParseManifest(text, path, m);
  std::vector<std::pair<std::string, std::string>> attributes;
  for (const auto& [name, value] : kManifestIcons) attributes.emplace_back(std::string(name), std::string(value));
  return SetAttributes(text, path, m.application, m.prefix, attributes);
}

std::string LauncherTheme(const std::string& text, const std::string& path) {
  ParsedManifest m;
  ParseManifest(text, path, m);
  const pugi::xml_node activity = LauncherActivity(m);
  if (!activity) throw OwnedFileError(path + ": has no launcher activity (MAIN and LAUNCHER)");
  const std::string theme = m.prefix + ":theme";
  if (const pugi::xml_attribute own = activity.attribute(theme.c_str())) return own.value();
  return m.application.attribute(theme.c_str()).value();
}

std::string WithLauncherTheme(const std::string& text, const std::string& path, const std::string& theme) {
  ParsedManifest m;
  ParseManifest(text, path, m);
  const pugi::xml_node activity = LauncherActivity(m);
  if (!activity) throw OwnedFileError(path + ": has no launcher activity (MAIN and LAUNCHER)");
  const std::pair<std::string, std::string> attribute{"theme", theme};
  return SetAttributes(text, path, activity, m.prefix, std::span(&attribute, 1));
}

std::optional<std::string> ReadOwnedText(const std::string& path) { return ReadOwnedFile(path); }

std::string WithLaunchStoryboard(const std::string& text, const std::string& path, const std::string& storyboard) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw OwnedFileError(path + ": is not XML (" + result.description() + ")");
  const pugi::xml_node dict = document.child("plist").child("dict");
  if (!dict) throw OwnedFileError(path + ": is not a property list of a dictionary");
  const auto nameAt = [&](const pugi::xml_node& element) { return ElementNameAt(text, path, element); };
  // The dictionary's entries are a <key> and the value element after it.
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
    if (std::string_view(key.child_value()) != kLaunchStoryboardKey) continue;
    const pugi::xml_node value = key.next_sibling();
    if (!value || std::string_view(value.name()) != "string")
      throw OwnedFileError(path + ": " + std::string(kLaunchStoryboardKey) + " is not a string");
    if (storyboard == value.child_value()) return text;
    // The value's text between its start and end tags; an empty element
    // <string/> is replaced whole.
    const std::size_t name = nameAt(value);
    const std::size_t close = text.find('>', name);
    if (close == std::string::npos) throw OwnedFileError(path + ": <string> does not end");
    if (text[close - 1] == '/')
      return text.substr(0, name - 1) + "<string>" + storyboard + "</string>" + text.substr(close + 1);
    const std::size_t end = text.find("</", close);
    if (end == std::string::npos) throw OwnedFileError(path + ": <string> does not end");
    return text.substr(0, close + 1) + storyboard + text.substr(end);
  }
  // No entry yet: one before the first, indented as that one is, its lines
  // ended as the file's are.
  const std::string eol = LineEnd(text);
  const std::string entry =
      "<key>" + std::string(kLaunchStoryboardKey) + "</key>" + eol + "\t<string>" + storyboard + "</string>";
  const pugi::xml_node first = dict.first_child();
  if (!first || first.type() != pugi::node_element) {
    // An empty dictionary: <dict/> or <dict></dict>.
    const std::size_t close = text.find('>', nameAt(dict));
    if (close == std::string::npos) throw OwnedFileError(path + ": <dict> does not end");
    if (text[close - 1] == '/')
      return text.substr(0, nameAt(dict) - 1) + "<dict>" + eol + "\t" + entry + eol + "</dict>" +
             text.substr(close + 1);
    return text.substr(0, close + 1) + eol + "\t" + entry + eol + text.substr(close + 1);
  }
  const std::size_t at = nameAt(first) - 1;
  const std::size_t lineStart = text.rfind('\n', at);
  const std::string indent =
      lineStart == std::string::npos ? std::string() : text.substr(lineStart + 1, at - lineStart - 1);
  return text.substr(0, at) + "<key>" + std::string(kLaunchStoryboardKey) + "</key>" + eol + indent + "<string>" +
         storyboard + "</string>" + eol + indent + text.substr(at);
}

std::string SplashThemeParent(const std::string& valuesFile, const std::string& styleName) {
  pugi::xml_document document;
  if (!LoadXmlFile(document, valuesFile)) return {};
  for (const pugi::xml_node style : document.child("resources").children("style"))
    if (styleName == style.attribute("name").value()) return style.attribute("parent").value();
  return {};
}

std::optional<PlannedFile> PlanWebManifestIcons(const std::string& manifestPath, const std::vector<WebManifestIcon>& icons) {
  const std::optional<std::string> text = ReadOwnedFile(manifestPath);
  if (!text) return std::nullopt;
  nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object())
    throw OwnedFileError(manifestPath + ": is not a JSON object");
  nlohmann::ordered_json wanted = nlohmann::ordered_json::array();
  for (const WebManifestIcon& icon : icons) {
    nlohmann::ordered_json entry = {{"src", icon.src}, {"sizes", icon.sizes}, {"type", "image/png"}};
    if (!icon.purpose.empty()) entry["purpose"] = icon.purpose;
    wanted.push_back(entry);
  }
  // The same icons, whatever the order of each entry's members: no edit.
  const auto same = [&] {
    const auto found = manifest.find("icons");
    if (found == manifest.end() || !found->is_array() || found->size() != wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
      if (nlohmann::json((*found)[i]) != nlohmann::json(wanted[i])) return false;
    return true;
  };
  std::string edited = *text;
  if (!same()) {
    manifest["icons"] = wanted;
    // The indentation of the file's first member.
    int indent = 2;
    if (const std::size_t newline = text->find('\n'); newline != std::string::npos) {
      const std::size_t first = text->find_first_not_of(' ', newline + 1);
      if (first != std::string::npos && first > newline + 1) indent = static_cast<int>(first - newline - 1);
    }
    edited = manifest.dump(indent) + (text->ends_with("\n") ? "\n" : "");
    // The file's line ends and its UTF-8 byte order mark, which the parser
    // skipped, kept.
    if (const std::string eol = LineEnd(*text); eol != "\n") {
      std::string lines;
      for (const char c : edited) c == '\n' ? lines += eol : lines += c;
      edited = std::move(lines);
    }
    if (text->starts_with(kUtf8Bom)) edited.insert(0, kUtf8Bom);
  }
  return PlannedFile{manifestPath, [edited] { return TextBytes(edited); }};
}

void CheckNoOtherStyle(const std::string& resFolder, const std::string& styleName, const std::string& ourFile) {
  for (const char* values : {"values-v31", "values-night-v31"}) {
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(platform::PathOf(JoinPath(resFolder, values)), error)) {
      if (entry.path().filename() == ourFile || entry.path().extension() != ".xml") continue;
      const std::string path = platform::TextOf(entry.path());
      pugi::xml_document document;
      if (!LoadXmlFile(document, path)) continue;  // not ours to judge; the build will say
      for (const pugi::xml_node style : document.child("resources").children("style"))
        if (styleName == style.attribute("name").value())
          throw OwnedFileError(path + ": defines " + styleName +
                               " for Android 12 already, as sync's splash screen does; remove it there, or set splash = false");
    }
  }
}


}  // namespace velmora::projects
