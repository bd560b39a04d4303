/*
 * Edits an Xcode project.pbxproj as text: it adds resource files to an app target and sets build
 * settings. Project parses the text and indexes its objects by id; Editor looks up the target, its
 * resources phase and group there, and records changes in Edits as byte ranges. New objects are
 * gathered apart and placed last, then Apply() makes all the edits in one pass. Every offset
 * refers to the unedited text, so edits do not shift one another. An error throws before any text
 * is returned, so callers never get a half-edited project.
 */
#include "projects/xcode_project.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "projects/owned_files.h"
#include "projects/pbxproj.h"
#include "projects/text_edits.h"

namespace velmora::projects {

namespace {

using Member = PlistValue::Member;

struct FileType {
  std::string_view extension;
  std::string_view type;
};
// The types Xcode records for the files sync adds (its file type
// registry: a storyboard, and the Icon Composer document of Xcode 26).
constexpr std::array<FileType, 2> kFileTypes = {{
    {".storyboard", "file.storyboard"},
    {".icon", "folder.iconcomposer.icon"},
}};

// "Runner/Assets.xcassets" gives "Assets.xcassets". The result is a view into `path` and must not
// outlive that string.
std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
// "Runner/Assets.xcassets" gives "Runner", without the slash; a bare name gives an empty view.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// A build setting's path relative to the project's folder.
std::string ProjectRelative(std::string_view path) {
  // Only a leading variable with its slash is cut: "$(SRCROOT)/Runner/Info.plist" becomes
  // "Runner/Info.plist". A path that starts with another variable comes back as it is.
  for (const std::string_view prefix : {"$(SRCROOT)/", "${SRCROOT}/", "$(PROJECT_DIR)/", "${PROJECT_DIR}/"})
    if (path.substr(0, prefix.size()) == prefix) return std::string(path.substr(prefix.size()));
  return std::string(path);
}

// 64-bit FNV-1a of the text, from a given basis.
std::uint64_t Fnv(std::string_view text, std::uint64_t basis) {
  std::uint64_t h = basis;
  for (const char c : text) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed and would
    // change the upper bits too, giving other ids on other platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// The parsed project with lookups by id. It keeps references to the text and path, which must
// outlive it, and pointers into its own tree, so a copy would still point into the original's
// tree.
class Project {
 public:
  Project(const std::string& text, const std::string& path) : text_(text), path_(path), root_(ReadPbxproj(text, path)) {
    objects_ = root_.Find("objects");
    if (objects_ == nullptr || objects_->kind != PlistValue::Kind::Dictionary)
      throw PbxprojError(path_, LineOfByte(text_, root_.begin), "the property list has no \"objects\" dictionary");
    for (const Member& member : objects_->members) {
      // Turning away objects that are no dictionaries here lets the lookups below ask an object
      // for its members without testing its kind. The id in the message is cut to 64 characters.
      if (member.value.kind != PlistValue::Kind::Dictionary)
        throw PbxprojError(path_, LineOfByte(text_, member.keyBegin), "the object '" + member.key.substr(0, 64) + "' is not a dictionary");
      // emplace keeps the first object when an id occurs twice. The stored pointers stay good
      // because root_ is not changed after parsing.
      byId_.emplace(member.key, &member);
    }
  }

  const PlistValue* Object(std::string_view id) const {
    const auto found = byId_.find(std::string(id));
    return found == byId_.end() ? nullptr : &found->second->value;
  }
  // Null stands both for an id without an object and for an object of another isa, so callers skip
  // either with one test.
  const PlistValue* ObjectOf(std::string_view id, std::string_view isa) const {
    const PlistValue* object = Object(id);
    return object != nullptr && object->StringOf("isa") == isa ? object : nullptr;
  }
  // The objects an array member of `object` names by id.
  std::vector<std::string> Ids(const PlistValue& object, std::string_view key) const {
    // A missing key, a value that is no array and items that are no strings add nothing: the
    // caller sees a shorter list, not an error.
    std::vector<std::string> ids;
    if (const PlistValue* list = object.Find(key); list != nullptr && list->kind == PlistValue::Kind::Array)
      for (const PlistValue& item : list->items)
        if (item.IsString()) ids.push_back(item.text);
    return ids;
  }

  std::vector<const Member*> AppTargets() const {
    std::vector<const Member*> targets;
    for (const Member& member : objects_->members)
      if (member.value.StringOf("isa") == "PBXNativeTarget" && member.value.StringOf("productType") == kXcodeAppProductType)
        targets.push_back(&member);
    return targets;
  }

  // A given name must match exactly. An empty name is accepted only when there is a single app
  // target, so the choice among several is left to the user, with their names in the error.
  const Member& AppTarget(const std::string& name) const {
    const std::vector<const Member*> targets = AppTargets();
    std::string names;
    for (const Member* t : targets) names += (names.empty() ? "'" : ", '") + std::string(t->value.StringOf("name")) + "'";
    if (!name.empty()) {
      for (const Member* t : targets)
        if (t->value.StringOf("name") == name) return *t;
      throw OwnedFileError(path_ + ": no app target is named '" + name + "'" +
                           (targets.empty() ? std::string(" (it has none)") : " (its app targets: " + names + ")"));
    }
    if (targets.empty())
      throw OwnedFileError(path_ + ": has no app target (a PBXNativeTarget of productType " + std::string(kXcodeAppProductType) + ")");
    if (targets.size() > 1) throw OwnedFileError(path_ + ": has several app targets: " + names);
    return *targets.front();
  }

  // The build settings of the target's configurations.
  std::vector<const PlistValue*> Settings(const PlistValue& target) const {
    std::vector<const PlistValue*> settings;
    const PlistValue* list = ObjectOf(target.StringOf("buildConfigurationList"), "XCConfigurationList");
    if (list == nullptr) return settings;
    // A settings dictionary is listed once even if its configuration is named twice: going over it
    // again would add the same missing setting a second time.
    for (const std::string& id : Ids(*list, "buildConfigurations"))
      if (const PlistValue* configuration = ObjectOf(id, "XCBuildConfiguration"))
        if (const PlistValue* s = configuration->Find("buildSettings");
            s != nullptr && s->kind == PlistValue::Kind::Dictionary && std::find(settings.begin(), settings.end(), s) == settings.end())
          settings.push_back(s);
    return settings;
  }

  const PlistValue& objects() const { return *objects_; }
  const std::string& text() const { return text_; }
  const std::string& path() const { return path_; }
  bool HasId(const std::string& id) const { return byId_.contains(id); }

 private:
  const std::string& text_;
  const std::string& path_;
  PlistValue root_;
  const PlistValue* objects_ = nullptr;
  std::map<std::string, const Member*> byId_;
};

// Insertions and replacements in the text, made at once.
class Edits {
 public:
  // Offsets passed to the methods must come from a parse of this same string, which is kept by
  // reference.
  explicit Edits(const std::string& text) : text_(text) {}

  void Insert(std::size_t at, std::string text) { Replace(at, at, std::move(text)); }
  void Replace(std::size_t begin, std::size_t end, std::string text) {
    // Only recorded: text_ stays as it is, so offsets found earlier remain right however many
    // edits follow.
    edits_.push_back({begin, end, std::move(text)});
  }

  std::size_t LineStart(std::size_t at) const { return projects::LineStart(text_, at); }
  // Whether only spaces and tabs stand between the line's start and `at`.
  bool FirstOnLine(std::size_t at) const {
    for (std::size_t i = LineStart(at); i < at; ++i)
      if (text_[i] != ' ' && text_[i] != '\t') return false;
    return true;
  }
  std::string Indent(std::size_t at) const {
    const std::size_t start = LineStart(at);
    std::size_t end = start;
    while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;
    return text_.substr(start, end - start);
  }

  // A member added to a dictionary, before the first key that sorts after
  // it (Xcode keeps build settings in the order of their names), on a line
  // of its own where the dictionary has its members on lines.
  void AddMember(const PlistValue& dictionary, const std::string& key, const std::string& value) {
    // The key is quoted here where needed, but `value` goes in as it stands, so the caller has to
    // quote it.
    const std::string member = PbxprojString(key) + " = " + value + ";";
    // The first greater key marks the place: B added to A, C, D goes before C, with C's
    // indentation if C begins its line.
    for (const Member& m : dictionary.members)
      if (m.key > key) {
        if (FirstOnLine(m.keyBegin)) Insert(LineStart(m.keyBegin), Indent(m.keyBegin) + member + "\n");
        else Insert(m.keyBegin, member + " ");
        return;
      }
    // `end` is one past the '}', so this is the brace itself. Its line is indented one level less
    // than the members, hence the added tab below.
    const std::size_t close = dictionary.end - 1;
    if (FirstOnLine(close)) Insert(LineStart(close), Indent(close) + "\t" + member + "\n");
    else Insert(close, member + " ");
  }

  // An item added at the end of an array: on a line of its own where the
  // array closes on one, else before the ')'. Each item added ends in ',';
  // the array's own last item gets the comma it may lack, once.
  void AddItem(const PlistValue& array, const std::string& item) {
    const std::size_t close = array.end - 1;
    // insert().second is true only the first time for an array, so the missing comma is written
    // once however many items follow. On one line, (A) given B and then C becomes (A, B, C, ):
    // first ", B, " and then "C, " go in at the ')'.
    const bool lacksComma = !array.items.empty() && !array.trailingComma && itemsAdded_.insert(array.begin).second;
    if (FirstOnLine(close)) {
      // The comma goes right behind the item's value, ahead of a comment that may follow it on the
      // line.
      if (lacksComma) Insert(array.items.back().end, ",");
      Insert(LineStart(close), Indent(close) + "\t" + item + ",\n");
      return;
    }
    Insert(close, (lacksComma ? ", " : "") + item + ", ");
  }

  bool empty() const { return edits_.empty(); }

  // Edits never overlap: each is an insertion or the range of one value.
  std::string Apply() const { return ApplyEdits(text_, edits_); }

 private:
  const std::string& text_;
  std::vector<TextEdit> edits_;
  std::set<std::size_t> itemsAdded_;  // the arrays on one line given an item, by their first byte
};

// Makes one edit of one project. An instance serves a single Edit() call: recorded edits and new
// objects are not cleared, so a second call would make them again.
class Editor {
 public:
  Editor(const std::string& text, const std::string& path) : project_(text, path), edits_(text) {}

  std::string Edit(const XcodeAppEdit& edit) {
    const Member& target = project_.AppTarget(edit.target);
    if (!edit.resources.empty()) Resources(target, edit);
    std::vector<std::pair<std::string, std::string>> settings = edit.settings;
    // Sorted because several new settings can land at one place, where ApplyEdits keeps the order
    // given; this way they come out in key order.
    std::sort(settings.begin(), settings.end());
    for (const PlistValue* s : project_.Settings(target.value))
      for (const auto& [key, value] : settings) {
        const std::string text = PbxprojString(value);
        if (const PlistValue* old = s->Find(key)) {
          // A value that already matches is left alone, however it is quoted, so a repeated run
          // records nothing. An array or dictionary under the key is replaced whole.
          if (!old->IsString() || old->text != value) edits_.Replace(old->begin, old->end, text);
        } else {
          edits_.AddMember(*s, key, text);
        }
      }
    if (edits_.empty() && newObjects_.empty()) return project_.text();
    // Placed after all resources are handled, because the new objects are sorted by id as a full
    // set.
    AddObjects();
    return edits_.Apply();
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw OwnedFileError(project_.path() + ": " + what); }

  void Resources(const Member& target, const XcodeAppEdit& edit) {
    const std::string targetName(target.value.StringOf("name"));
    const std::string_view catalogName = FileName(edit.catalog);
    const PlistValue* phase = nullptr;
    // Takes the first resources phase in the target's own order. When no id fits, the last lookup
    // leaves `phase` null.
    for (const std::string& id : project_.Ids(target.value, "buildPhases"))
      if ((phase = project_.ObjectOf(id, "PBXResourcesBuildPhase")) != nullptr) break;
    // The catalog's reference among the target's resources, and the group
    // that holds it.
    std::string catalogRef;
    std::set<std::string> builtRefs;
    if (phase != nullptr)
      for (const std::string& id : project_.Ids(*phase, "files"))
        if (const PlistValue* file = project_.ObjectOf(id, "PBXBuildFile")) {
          const std::string ref(file->StringOf("fileRef"));
          // The loop goes on after the catalog is found: builtRefs has to hold the phase's other
          // references too, while catalogRef keeps the first match.
          builtRefs.insert(ref);
          if (const PlistValue* r = project_.Object(ref); r != nullptr && catalogRef.empty() &&
                                                          FileName(r->StringOf("path")) == catalogName)
            catalogRef = ref;
        }
    // Without a reference, the catalog must lie in a synchronized folder of the target. New files
    // there need no entries, so the return leaves only the build settings to edit; otherwise there
    // is no known place for the files and the edit fails.
    if (catalogRef.empty()) {
      // A synchronized folder builds what it holds.
      for (const std::string& id : project_.Ids(target.value, "fileSystemSynchronizedGroups"))
        if (const PlistValue* group = project_.ObjectOf(id, "PBXFileSystemSynchronizedRootGroup"))
          if (group->StringOf("path") == FolderOf(edit.catalog)) return;
      Fail("the app target '" + targetName + "' builds no " + std::string(catalogName) +
           " (no reference among its resources, no synchronized folder '" + std::string(FolderOf(edit.catalog)) + "')");
    }
    if (phase == nullptr) Fail("the app target '" + targetName + "' has no resources build phase");
    const PlistValue* group = nullptr;
    // The group that lists the catalog also takes the new references, so they stand beside it in
    // the project.
    for (const Member& member : project_.objects().members)
      if (member.value.StringOf("isa") == "PBXGroup") {
        const std::vector<std::string> children = project_.Ids(member.value, "children");
        if (std::find(children.begin(), children.end(), catalogRef) != children.end()) {
          group = &member.value;
          break;
        }
      }
    if (group == nullptr) Fail("no group holds the reference of " + std::string(catalogName));
    const std::string_view catalogPath = project_.Object(catalogRef)->StringOf("path");
    const std::string_view sub = FolderOf(catalogPath);

    for (const std::string& name : edit.resources) {
      // With a catalog path "Runner/Assets.xcassets", `sub` is "Runner" and "Launch.storyboard"
      // becomes "Runner/Launch.storyboard"; with a bare catalog name the path is the name alone.
      const std::string path = sub.empty() ? name : std::string(sub) + "/" + name;
      // The group's own reference of the file (a localized storyboard is a
      // variant group of that name), else a new one.
      std::string ref;
      for (const std::string& id : project_.Ids(*group, "children"))
        if (const PlistValue* child = project_.Object(id)) {
          const std::string_view isa = child->StringOf("isa");
          if ((isa == "PBXFileReference" && child->StringOf("path") == path) ||
              (isa == "PBXVariantGroup" && child->StringOf("name") == name)) {
            ref = id;
            break;
          }
        }
      if (ref.empty()) {
        // The target's id is part of the seed, so two targets that add a file of the same name get
        // different ids.
        ref = NewId(std::string(target.key) + " reference " + path);
        const std::string type(XcodeFileType(name));
        // `name` is written only where the path has a folder in front, as otherwise both would be
        // equal. A file of unknown type gets no lastKnownFileType.
        NewObject("PBXFileReference", ref,
                  ref + " /* " + name + " */ = {isa = PBXFileReference; " +
                      (type.empty() ? std::string() : "lastKnownFileType = " + type + "; ") +
                      (sub.empty() ? std::string() : "name = " + PbxprojString(name) + "; ") +
                      "path = " + PbxprojString(path) + "; sourceTree = \"<group>\"; };");
        // The children array is there: the group was chosen because that array lists the catalog.
        edits_.AddItem(*group->Find("children"), ref + " /* " + name + " */");
      }
      // Reference and build file are separate steps: a file already in the group but not in this
      // target's phase still needs its build file. When both are there, nothing is recorded for
      // it.
      if (builtRefs.contains(ref)) continue;
      const std::string build = NewId(std::string(target.key) + " resource " + path);
      NewObject("PBXBuildFile", build,
                build + " /* " + name + " in Resources */ = {isa = PBXBuildFile; fileRef = " + ref + " /* " + name + " */; };");
      const PlistValue* files = phase->Find("files");
      if (files == nullptr || files->kind != PlistValue::Kind::Array) Fail("the resources build phase has no files array");
      edits_.AddItem(*files, build + " /* " + name + " in Resources */");
    }
  }

  // A 24-digit id from the hash of what it names, unlike every id of the
  // project: the same project gets the same ids.
  std::string NewId(const std::string& seed) {
    for (unsigned attempt = 0;; ++attempt) {
      // The attempt number gives a new hash after a clash: seed X is hashed as "X#0", then "X#1",
      // until an id is free.
      const std::string text = seed + "#" + std::to_string(attempt);
      const std::uint64_t high = Fnv(text, 0xcbf29ce484222325ULL);
      // The second basis is the first with its halves swapped, so the same text yields a different
      // hash. All 16 digits of `high` and the lower 8 of `low` make up the 24.
      const std::uint64_t low = Fnv(text, 0x84222325cbf29ce4ULL);
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string id;
      for (int shift = 60; shift >= 0; shift -= 4) id += kHex[(high >> shift) & 0xF];
      for (int shift = 28; shift >= 0; shift -= 4) id += kHex[(low >> shift) & 0xF];
      // HasId knows only the ids of the parsed text; used_ covers those made during this edit.
      if (!project_.HasId(id) && used_.insert(id).second) return id;
    }
  }

  void NewObject(const std::string& isa, const std::string& id, const std::string& line) {
    newObjects_[isa].push_back({id, line});
  }

  // The new objects, each in its section sorted by id. The sections are
  // there: the catalog's own reference and build file are in them.
  void AddObjects() {
    for (auto& [isa, entries] : newObjects_) {
      // New objects that land before the same neighbour are inserted at one place and keep this
      // order, so they have to be sorted first.
      std::sort(entries.begin(), entries.end());
      std::vector<const Member*> same;
      for (const Member& m : project_.objects().members)
        if (m.value.StringOf("isa") == isa) same.push_back(&m);
      if (same.empty()) Fail("has no " + isa + " objects");
      for (const auto& [id, line] : entries) {
        const std::string& key = id;
        // The first object of the kind with a greater id: with A1 and C1 present, a new B1 goes
        // before C1, and a new D1 after the last.
        const auto after = std::find_if(same.begin(), same.end(), [&key](const Member* m) { return m->key > key; });
        // On a line of its own before the next object, or after the last:
        // right after its ';' (the rest of that line may open a comment).
        if (after == same.end()) edits_.Insert(same.back()->end, "\n\t\t" + line);
        else if (edits_.FirstOnLine((*after)->keyBegin)) edits_.Insert(edits_.LineStart((*after)->keyBegin), "\t\t" + line + "\n");
        else edits_.Insert((*after)->keyBegin, line + " ");
      }
    }
  }

  Project project_;
  Edits edits_;
  std::set<std::string> used_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> newObjects_;
};

}  // namespace

std::string_view XcodeFileType(std::string_view name) {
  // The name must be longer than the extension, so a bare ".icon" has no type. The view returned
  // points to a string literal and stays valid.
  for (const FileType& f : kFileTypes)
    if (name.size() > f.extension.size() && name.substr(name.size() - f.extension.size()) == f.extension) return f.type;
  return {};
}

std::vector<std::string> XcodeAppTargets(const std::string& text, const std::string& path) {
  const Project project(text, path);
  std::vector<std::string> names;
  for (const Member* target : project.AppTargets()) names.emplace_back(target->value.StringOf("name"));
  return names;
}

XcodeInfoPlist ReadXcodeInfoPlist(const std::string& text, const std::string& path, const std::string& target) {
  const Project project(text, path);
  XcodeInfoPlist info;
  for (const PlistValue* s : project.Settings(project.AppTarget(target).value)) {
    if (const std::string_view file = s->StringOf("INFOPLIST_FILE"); !file.empty()) {
      // Compared after the variable is cut, so "$(SRCROOT)/Info.plist" and "Info.plist" count as
      // one file. Configurations such as Debug and Release often share one, and repeats are
      // dropped in order of first sight.
      const std::string relative = ProjectRelative(file);
      if (std::find(info.files.begin(), info.files.end(), relative) == info.files.end()) info.files.push_back(relative);
    }
    // One configuration with YES is enough, and it may be set along with named files.
    if (s->StringOf("GENERATE_INFOPLIST_FILE") == "YES") info.generated = true;
  }
  return info;
}

std::string WithXcodeAppEdit(const std::string& text, const std::string& path, const XcodeAppEdit& edit) {
  // The temporary Editor refers to `text` and `path` only during this call; the result is a string
  // of its own.
  return Editor(text, path).Edit(edit);
}

}  // namespace velmora::projects
