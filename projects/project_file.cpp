#include "projects/project_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <system_error>

// The TOML library is used header-only: it is compiled into the programs
// that read project files, so no other program maps it at start.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "icons/packager/style_values.h"
#include "icons/presets.h"
#include "platform/paths.h"

namespace velmora::projects {

namespace {

struct FrameworkName {
  Framework framework;
  std::string_view table;
};
constexpr FrameworkName kFrameworkNames[] = {
    {Framework::Tauri, "tauri"},     {Framework::Capacitor, "capacitor"},       {Framework::Electron, "electron"},
    {Framework::Flutter, "flutter"}, {Framework::ReactNative, "react-native"}, {Framework::Android, "android"},
    {Framework::Xcode, "xcode"},
};

// The largest hand-made master, as on the command line.
constexpr std::int64_t kMaxMasterEdge = 4096;

// Reads one table of the file: each key is taken once by its reader, and a
// key nobody takes is an error at its line.
class TableReader {
 public:
  TableReader(const std::string& file, const toml::table& table, std::string prefix)
      : file_(file), table_(table), prefix_(std::move(prefix)) {}

  [[noreturn]] void Fail(int line, std::string_view key, std::string_view what) const {
    throw ProjectFileError(file_, line, Key(key), what);
  }
  std::string Key(std::string_view key) const { return prefix_.empty() ? std::string(key) : prefix_ + "." + std::string(key); }
  int Line() const { return static_cast<int>(table_.source().begin.line); }
  int LineOf(std::string_view key) const {
    const toml::node* node = table_.get(key);
    return node != nullptr ? static_cast<int>(node->source().begin.line) : Line();
  }
  const std::string& file() const { return file_; }

  bool Has(std::string_view key) const { return table_.get(key) != nullptr; }

  const toml::node* Take(std::string_view key) {
    taken_.insert(std::string(key));
    return table_.get(key);
  }

  std::optional<std::string> String(std::string_view key, std::string_view what) {
    const toml::node* node = Take(key);
    if (node == nullptr) return std::nullopt;
    if (!node->is_string()) Fail(LineOf(key), key, "must be a string (" + std::string(what) + ")");
    return node->as_string()->get();
  }

  std::optional<ProjectPath> Path(std::string_view key) {
    const std::optional<std::string> text = String(key, "a path");
    if (!text) return std::nullopt;
    const int line = LineOf(key);
    CheckRelative(*text, line, key);
    return ProjectPath{*text, line, Key(key)};
  }

  // A path that must stay inside the project, by its text alone: not
  // empty, not absolute, no ".." that climbs out of the project's folder.
  void CheckRelative(const std::string& text, int line, std::string_view key) const {
    if (text.empty()) Fail(line, key, "is empty");
    const std::filesystem::path path = platform::PathOf(text);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory() || text.front() == '/' ||
        text.front() == '\\')
      Fail(line, key, "'" + text + "' is not relative to the project file");
    int depth = 0;
    for (const auto& part : path) {
      if (part == "..") --depth;
      else if (part != "." && !part.empty()) ++depth;
      if (depth < 0) Fail(line, key, "'" + text + "' leaves the project");
    }
  }

  std::optional<bool> Bool(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return std::nullopt;
    if (!node->is_boolean()) Fail(LineOf(key), key, "must be true or false");
    return node->as_boolean()->get();
  }

  std::optional<Rgb> Colour(std::string_view key) {
    const std::optional<std::string> text = String(key, std::string(kColourRule));
    if (!text) return std::nullopt;
    const std::optional<Rgb> colour = ColourFromText(*text);
    if (!colour) Fail(LineOf(key), key, "'" + *text + "' is not " + std::string(kColourRule));
    return colour;
  }

  const toml::table* Table(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return nullptr;
    if (!node->is_table()) Fail(LineOf(key), key, "must be a table");
    return node->as_table();
  }

  // The looks of the icons (filter, padding, background) and how their
  // files are made (optimize, icns-shape, macos-shadow), over the target's.
  void Look(Target& target) {
    Style(target.style);
    if (const std::optional<bool> optimize = Bool("optimize")) target.optimize = *optimize;
    if (const std::optional<std::string> shape = String("icns-shape", std::string(kIcnsShapeRule))) {
      const std::optional<bool> onGrid = IcnsOnGridByName(*shape);
      if (!onGrid) Fail(LineOf("icns-shape"), "icns-shape", "'" + *shape + "' is not " + std::string(kIcnsShapeRule));
      target.icnsOnGrid = *onGrid;
    }
    if (const std::optional<bool> shadow = Bool("macos-shadow")) target.macosShadow = *shadow;
    Outputs(target);
  }

  // The outputs a target adds to its framework's set: the notification
  // icons, by their resource name (the name rule of --android-notification),
  // and the sizes of its .ico (a named list of --sizes).
  void Outputs(Target& target) {
    if (const std::optional<std::string> name = String("android-notification", "a resource name")) {
      if (const std::string problem = AndroidResourceNameProblem(*name); !problem.empty())
        Fail(LineOf("android-notification"), "android-notification", "'" + *name + "' " + problem);
      target.androidNotification = *name;
    }
    const std::string lists = NamedSizeListNames(", ");
    if (const std::optional<std::string> list = String("ico-sizes", "a named size list: " + lists)) {
      const std::optional<std::span<const int>> sizes = NamedSizes(*list);
      if (!sizes) Fail(LineOf("ico-sizes"), "ico-sizes", "'" + *list + "' is not a named size list (" + lists + ")");
      target.icoSizes.assign(sizes->begin(), sizes->end());
    }
  }

  // The looks of the icons: filter, padding and background, over `style`.
  void Style(IconStyle& style) {
    if (const std::optional<std::string> name = String("filter", "a filter's name")) {
      const std::optional<ResampleFilter> filter = FilterByName(*name);
      if (!filter) Fail(LineOf("filter"), "filter", "'" + *name + "' is not a filter (" + FilterNames() + ")");
      style.filter = *filter;
    }
    if (const toml::node* node = Take("padding")) {
      std::optional<double> padding;
      if (node->is_integer()) padding = PaddingFromText(std::to_string(node->as_integer()->get()));
      else if (node->is_floating_point()) {
        const double value = node->as_floating_point()->get();
        if (std::isfinite(value) && value >= 0 && value < kMaxPaddingPercent) padding = value;
      } else if (node->is_string()) padding = PaddingFromText(node->as_string()->get());
      if (!padding) Fail(LineOf("padding"), "padding", "must be " + std::string(kPaddingRule));
      style.paddingPercent = *padding;
    }
    if (const std::optional<std::string> text = String("background", std::string(kBackgroundRule))) {
      const std::optional<std::optional<Rgb>> background = BackgroundFromText(*text);
      if (!background) Fail(LineOf("background"), "background", "'" + *text + "' is not " + std::string(kBackgroundRule));
      style.background = *background;
    }
  }

  // Every key the readers did not take is unknown.
  void Finish() const {
    for (const auto& [key, node] : table_)
      if (!taken_.contains(std::string(key.str())))
        Fail(static_cast<int>(key.source().begin.line != 0 ? key.source().begin.line : node.source().begin.line),
             key.str(), "unknown key");
  }

 private:
  static std::string FilterNames() {
    std::string names;
    for (const ResampleFilter filter : kResampleFilters) {
      if (!names.empty()) names += ", ";
      names += FilterName(filter);
    }
    return names;
  }

  const std::string& file_;
  const toml::table& table_;
  std::string prefix_;
  std::set<std::string> taken_;
};

void ReadSources(TableReader& top, Project& project) {
  const toml::table* table = top.Table("sources");
  if (table == nullptr) top.Fail(1, "sources", "is missing: a project names its icon with [sources] icon = \"PICTURE\"");
  TableReader r(top.file(), *table, "sources");
  Sources& s = project.sources;
  const std::optional<ProjectPath> icon = r.Path("icon");
  if (!icon) r.Fail(r.Line(), "icon", "is missing: the main picture, a path relative to the project file");
  s.icon = *icon;
  s.android = r.Path("android");
  s.ios = r.Path("ios");
  s.macos = r.Path("macos");
  s.windows = r.Path("windows");
  s.web = r.Path("web");
  s.webDark = r.Path("web-dark");
  if (const toml::table* masters = r.Table("masters")) {
    TableReader m(top.file(), *masters, "sources.masters");
    std::vector<std::string> keys;
    for (const auto& [key, node] : *masters) keys.emplace_back(key.str());
    for (const std::string& key : keys) {
      const int line = m.LineOf(key);
      int size = 0;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), size);
      if (key.empty() || ec != std::errc() || end != key.data() + key.size() || size < 1 || size > kMaxMasterEdge)
        m.Fail(line, key, "is not an edge length from 1 to " + std::to_string(kMaxMasterEdge));
      s.masters.push_back({size, *m.Path(key)});
    }
    m.Finish();
  }
  if (const toml::table* layers = r.Table("android-layers")) {
    TableReader l(top.file(), *layers, "sources.android-layers");
    s.androidForeground = l.Path("foreground");
    s.androidMonochrome = l.Path("monochrome");
    if (const std::optional<std::string> text = l.String("background", "a colour or a picture")) {
      PictureOrColour background;
      if (const std::optional<Rgb> colour = ColourFromText(*text)) background.colour = colour;
      else {
        l.CheckRelative(*text, l.LineOf("background"), "background");
        background.picture = ProjectPath{*text, l.LineOf("background"), l.Key("background")};
      }
      s.androidBackground = background;
    }
    l.Finish();
  }
  if (const toml::table* appearances = r.Table("ios-appearances")) {
    TableReader a(top.file(), *appearances, "sources.ios-appearances");
    s.iosDark = a.Path("dark");
    s.iosTinted = a.Path("tinted");
    a.Finish();
  }
  r.Finish();
}

void ReadSplash(TableReader& top, Project& project) {
  const toml::table* table = top.Table("splash");
  if (table == nullptr) return;
  TableReader r(top.file(), *table, "splash");
  Splash splash;
  const std::optional<ProjectPath> logo = r.Path("logo");
  if (!logo) r.Fail(r.Line(), "logo", "is missing: the splash screen's picture");
  splash.logo = *logo;
  splash.brand = r.Path("brand");
  if (const std::optional<Rgb> colour = r.Colour("background")) splash.background = *colour;
  if (const std::optional<Rgb> colour = r.Colour("dark-background")) splash.darkBackground = *colour;
  splash.iconBackground = r.Colour("icon-background");
  if (const std::optional<std::string> web = r.String("web", "compact, full or none")) {
    if (*web == "compact") splash.web = WebStartup::Compact;
    else if (*web == "full") splash.web = WebStartup::Full;
    else if (*web == "none") splash.web = WebStartup::None;
    else r.Fail(r.LineOf("web"), "web", "'" + *web + "' is not compact, full or none");
  }
  r.Finish();
  project.splash = splash;
}

// The options of a target with an iOS Xcode project (a plain Xcode app,
// and the iOS parts of Flutter, Capacitor and React Native): the layered
// icon, and which app target of project.pbxproj is edited.
void ReadXcodeOptions(TableReader& r, Target& target, const std::string& name) {
  const int iconLine = r.LineOf("apple-icon"), appLine = r.LineOf("app-target");
  const std::optional<bool> icon = r.Bool("apple-icon");
  const std::optional<std::string> app = r.String("app-target", "the name of an app target");
  constexpr std::string_view kWhich = "xcode, flutter, capacitor and react-native targets";
  if (!HasXcodeApp(target.framework)) {
    if (icon) r.Fail(iconLine, "apple-icon", "the layered .icon is for " + std::string(kWhich) + ", not " + name);
    if (app) r.Fail(appLine, "app-target", "an app target is chosen in " + std::string(kWhich) + ", not " + name);
    return;
  }
  target.appleIcon = icon.value_or(false);
  if (app) {
    if (app->empty()) r.Fail(appLine, "app-target", "is empty");
    target.appTarget = *app;
  }
}

void ReadTargets(TableReader& top, Project& project, const Target& defaults) {
  const toml::table* table = top.Table("targets");
  if (table == nullptr || table->empty())
    top.Fail(table != nullptr ? top.LineOf("targets") : 1, "targets",
             "is missing: name at least one framework, e.g. [targets.flutter]");
  TableReader r(top.file(), *table, "targets");
  // In the file's order (the table keeps its keys sorted).
  std::vector<std::string> names;
  for (const auto& [key, node] : *table) names.emplace_back(key.str());
  std::stable_sort(names.begin(), names.end(),
                   [&r](const std::string& a, const std::string& b) { return r.LineOf(a) < r.LineOf(b); });
  for (const std::string& name : names) {
    const std::optional<Framework> framework = FrameworkByTable(name);
    if (!framework) {
      std::string known;
      for (const FrameworkName& f : kFrameworkNames) known += (known.empty() ? "" : ", ") + std::string(f.table);
      r.Fail(r.LineOf(name), name, "is not a framework (" + known + ")");
    }
    const toml::table* t = r.Table(name);
    TableReader tr(top.file(), *t, "targets." + name);
    Target target = defaults;
    target.framework = *framework;
    target.line = r.LineOf(name);
    if (const std::optional<ProjectPath> folder = tr.Path("folder")) target.folder = folder->path;
    tr.Look(target);
    target.splash = tr.Bool("splash").value_or(false);
    target.edit = tr.Bool("edit").value_or(true);
    ReadXcodeOptions(tr, target, name);
    tr.Finish();
    if (target.splash && !WritesSplash(target.framework))
      tr.Fail(tr.LineOf("splash"), "splash",
              "sync writes no splash screen for " + name + " projects (Capacitor, Flutter, React Native, Android and Xcode have them)");
    if (tr.Has("android-notification") && !WritesAndroidResources(target.framework))
      tr.Fail(tr.LineOf("android-notification"), "android-notification",
              "sync writes no Android resources for " + name +
                  " projects (Tauri, Capacitor, Flutter, React Native and Android have them)");
    if (tr.Has("ico-sizes") && !WritesIco(target.framework))
      tr.Fail(tr.LineOf("ico-sizes"), "ico-sizes", "sync writes no .ico for " + name + " projects (Tauri, Electron and Flutter have one)");
    if (target.splash && !project.splash)
      tr.Fail(tr.LineOf("splash"), "splash", "is true, but the file has no [splash] table naming the logo");
    project.targets.push_back(target);
  }
  r.Finish();
  // Two targets in one folder would write the same files twice.
  for (std::size_t i = 0; i < project.targets.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const Target& a = project.targets[j];
      const Target& b = project.targets[i];
      if (platform::PathOf(a.folder).lexically_normal() == platform::PathOf(b.folder).lexically_normal() &&
          a.framework == b.framework)
        r.Fail(b.line, FrameworkTable(b.framework), "names the same folder as the target before it");
    }
}

// TOML allows other than ASCII only inside strings and comments, and
// control characters (but tab and line ends) nowhere. toml++ 3.3 classifies
// characters outside strings by tables that run into its "unreachable"
// marker for some (Greek, Cyrillic and CJK punctuation among them):
// undefined behaviour, also while it reads ahead over a malformed value
// (across quotes, up to a space or a delimiter). So such a file is refused
// here, before the parser sees it. A quote opens a string only where a
// token starts (after a space, a line start, "=", "[", "," or "{"); inside
// a token, such as a malformed value or a dotted key, what follows counts
// as outside, as the parser reads it. (A quoted part of a dotted key is
// therefore held to ASCII, which every key of the file is.) In a multi-line basic string the
// parser reads the spaces and line ends after a backslash by those tables
// too, so the character after them must be ASCII (TOML would allow any: a
// file that needs one there is refused, with that reason).
void CheckCharacters(std::string_view text, const std::string& fileName) {
  enum class State { Outside, Comment, Basic, Literal, MultiBasic, MultiLiteral } state = State::Outside;
  int line = 1;
  // Outside strings: whether a value is being read (after "="; keys come
  // at a line's start and inside inline tables), the arrays and inline
  // tables open in values, and whether a bare token (a number, a date, a
  // key, or a malformed value) is being read.
  bool value = false, bare = false;
  std::vector<char> open;
  const auto at = [&](std::size_t i, std::string_view what) { return text.substr(i, what.size()) == what; };
  const auto fail = [&](std::string_view what) { throw ProjectFileError(fileName, line, "syntax", what); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F)
      fail("a control character (only tab and line ends are allowed)");
    if (c == '\n') {
      ++line;
      if (state == State::Comment || state == State::Basic || state == State::Literal) state = State::Outside;
      if (state == State::Outside) {
        bare = false;
        if (open.empty()) value = false;  // a new line starts with a key
      }
      continue;
    }
    switch (state) {
      case State::Outside: {
        if (byte >= 0x80) fail("a character other than ASCII outside a string or a comment");
        // The parser reads a bare value on up to a value's terminator,
        // quotes and all; a key ends at the first character a key cannot
        // hold.
        const bool terminator = c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ']' || c == '}' || c == '#';
        if (bare && value && !terminator) break;
        bare = false;
        switch (c) {
          case '#': state = State::Comment; break;
          case '"':
          case '\'':
            if (at(i, "\"\"\"")) state = State::MultiBasic, i += 2;
            else if (at(i, "'''")) state = State::MultiLiteral, i += 2;
            else state = c == '"' ? State::Basic : State::Literal;
            break;
          case '=': value = true; break;
          case '[':
            if (value) open.push_back('[');
            break;
          case '{':
            open.push_back('{');
            value = false;
            break;
          case ']':
          case '}':
            if (!open.empty() && open.back() == (c == ']' ? '[' : '{')) open.pop_back();
            if (c == '}') value = true;
            break;
          case ',': value = open.empty() || open.back() == '['; break;
          case ' ':
          case '\t':
          case '\r': break;
          case '.':
            bare = value;  // a dotted key's dot, or a number's
            break;
          default: bare = true; break;
        }
        break;
      }
      case State::Comment: break;
      case State::Basic:
        if (c == '\\') {
          if (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (c == '"') {
          state = State::Outside;
        }
        break;
      case State::Literal:
        if (c == '\'') state = State::Outside;
        break;
      case State::MultiBasic:
      case State::MultiLiteral: {
        const char quote = state == State::MultiBasic ? '"' : '\'';
        if (state == State::MultiBasic && c == '\\') {
          // The parser reads the whitespace after a backslash (a line-ending
          // backslash trims it) by the same tables: the first character
          // after it must be ASCII.
          std::size_t next = i + 1;
          while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\r' || text[next] == '\n'))
            ++next;
          if (next < text.size() && static_cast<unsigned char>(text[next]) >= 0x80)
            fail("a character other than ASCII right after a backslash and the spaces or line ends after it");
          if (i + 1 < text.size() && text[i + 1] != '\n') ++i;  // a line break counts above
        } else if (c == quote && i + 2 < text.size() && text[i + 1] == quote && text[i + 2] == quote) {
          // Up to two more quotes belong to the string's content.
          i += 2;
          while (i + 1 < text.size() && text[i + 1] == quote) ++i;
          state = State::Outside;
        }
        break;
      }
    }
  }
}

}  // namespace

bool WritesSplash(Framework framework) {
  return framework == Framework::Capacitor || framework == Framework::Flutter || framework == Framework::ReactNative ||
         framework == Framework::Android || framework == Framework::Xcode;
}

bool HasXcodeApp(Framework framework) {
  return framework == Framework::Xcode || framework == Framework::Flutter || framework == Framework::Capacitor ||
         framework == Framework::ReactNative;
}

bool WritesAndroidResources(Framework framework) {
  return framework != Framework::Electron && framework != Framework::Xcode;
}

bool WritesIco(Framework framework) {
  return framework == Framework::Tauri || framework == Framework::Electron || framework == Framework::Flutter;
}

std::string_view FrameworkTable(Framework framework) {
  for (const FrameworkName& f : kFrameworkNames)
    if (f.framework == framework) return f.table;
  return {};
}

std::optional<Framework> FrameworkByTable(std::string_view name) {
  for (const FrameworkName& f : kFrameworkNames)
    if (f.table == name) return f.framework;
  return std::nullopt;
}

ProjectFileError::ProjectFileError(const std::string& file, int line, std::string_view key, std::string_view what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + std::string(key) + ": " + std::string(what)) {}

Project ReadProjectFile(std::string_view text, const std::string& fileName) {
  // TOML is UTF-8. A byte order mark before it (Windows editors write one)
  // is not part of the text; UTF-16 text (what Windows PowerShell 5
  // redirects into a file) is refused by name.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    throw ProjectFileError(fileName, 1, "syntax", "the file is UTF-16 text; a project file is UTF-8");
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CheckCharacters(text, fileName);
  toml::table document;
  try {
    document = toml::parse(text, fileName);
  } catch (const toml::parse_error& failure) {
    // The parser's own words, at its line: "velmora.toml:3: syntax: ...".
    throw ProjectFileError(fileName, static_cast<int>(failure.source().begin.line), "syntax",
                           std::string(failure.description()));
  }
  Project project;
  project.fileName = fileName;
  TableReader top(fileName, document, "");
  ReadSources(top, project);
  ReadSplash(top, project);
  Target defaults;
  if (const toml::table* options = top.Table("options")) {
    TableReader o(fileName, *options, "options");
    o.Look(defaults);
    o.Finish();
  }
  ReadTargets(top, project, defaults);
  top.Finish();
  return project;
}

std::string ProjectFilePath(const std::string& root, const std::string& relative) {
  return platform::TextOf((platform::PathOf(root) / platform::PathOf(relative)).lexically_normal());
}

void CheckProjectFiles(const Project& project, const std::string& root) {
  std::error_code error;
  const std::filesystem::path base = platform::ResolvedPath(platform::PathOf(root), error);
  const auto inside = [&](const std::filesystem::path& resolved) {
    const auto [b, r] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    return b == base.end();
  };
  const auto check = [&](const ProjectPath& p, bool picture) {
    std::error_code e;
    const std::filesystem::path full = platform::PathOf(ProjectFilePath(root, p.path));
    const std::filesystem::path resolved = platform::ResolvedPath(full, e);
    if (e || !inside(resolved))
      throw ProjectFileError(project.fileName, p.line, p.key, "'" + p.path + "' leaves the project (through a link)");
    if (picture && !std::filesystem::is_regular_file(resolved, e))
      throw ProjectFileError(project.fileName, p.line, p.key, "'" + p.path + "' is not a file");
  };
  const Sources& s = project.sources;
  check(s.icon, true);
  for (const auto* p : {&s.android, &s.ios, &s.macos, &s.windows, &s.web, &s.androidForeground, &s.androidMonochrome,
                        &s.iosDark, &s.iosTinted, &s.webDark})
    if (*p) check(**p, true);
  if (s.androidBackground && s.androidBackground->picture) check(*s.androidBackground->picture, true);
  for (const Sources::Master& m : s.masters) check(m.file, true);
  if (project.splash) {
    check(project.splash->logo, true);
    if (project.splash->brand) check(*project.splash->brand, true);
  }
  for (const Target& t : project.targets) {
    const ProjectPath folder{t.folder, t.line, "targets." + std::string(FrameworkTable(t.framework)) + ".folder"};
    check(folder, false);
  }
}

}  // namespace velmora::projects
