// project.pbxproj: the reader's values, ranges and refusals, and the app
// target's edits as exact bytes (the new files' three entries, the build
// settings), a project that holds them already kept as it is.
#include <gtest/gtest.h>

#include <string>

#include "projects/pbxproj.h"
#include "projects/xcode_project.h"

namespace velmora::projects {
namespace {

// A value carries both its decoded text and the offsets of its source. Edits that keep every other
// byte depend on the offsets, so the two are tested side by side.
TEST(Pbxproj, ReadsEveryKindOfValueWithItsSourceRange) {
  // The first comment holds a ';' and a '}', which would end the entry or the dictionary if
  // comments were not skipped whole. The keys come bare, in single quotes and with punctuation.
  const std::string text =
      "// !$*UTF8*$!\n{\n\ta = \"x\\\"y\\\\ \\n\\U00e9\\101\"; /* a comment; } */\n\tb = <0fbd 7A>;\n"
      "\t// a line comment\n\t'c d' = ( e, \"f g\", );\n\th = { };\n\t$i/j:k.l-m+n = ();\n}\n";
  const PlistValue top = ReadPbxproj(text, "p");
  // Fatal, as is the count below, because the later lines index the members and dereference what
  // Find returns.
  ASSERT_EQ(top.kind, PlistValue::Kind::Dictionary);
  ASSERT_EQ(top.members.size(), 5u);
  EXPECT_EQ(top.StringOf("a"), "x\"y\\ \n\xC3\xA9" "A");
  const PlistValue& a = *top.Find("a");
  // The range is half open and covers the source as written, with its quotes and undecoded
  // escapes.
  EXPECT_EQ(text.substr(a.begin, a.end - a.begin), "\"x\\\"y\\\\ \\n\\U00e9\\101\"");
  EXPECT_EQ(top.Find("b")->kind, PlistValue::Kind::Data);
  // The space between the digit groups is dropped, while the digits keep their case.
  EXPECT_EQ(top.Find("b")->text, "0fbd7A");
  const PlistValue& c = *top.Find("c d");
  // The comma after "f g" ends the array and does not begin a third, empty item.
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[1].text, "f g");
  EXPECT_EQ(text.substr(c.begin, c.end - c.begin), "( e, \"f g\", )");
  // A member's range is wider than its value's: it runs from the key through the ';', so that a
  // whole entry can be cut or replaced. Members keep the order of the source, which makes b number
  // 1.
  EXPECT_EQ(text.substr(top.members[1].keyBegin, top.members[1].end - top.members[1].keyBegin), "b = <0fbd 7A>;");
  EXPECT_TRUE(top.Find("h")->members.empty());
  EXPECT_NE(top.Find("$i/j:k.l-m+n"), nullptr);
}

// The reader gives up at the first error with a PbxprojError, whose message starts with the name
// passed in and a line counted from 1.
TEST(Pbxproj, RefusesBrokenTextsWithTheLineAndTheReason) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"", "p:1: holds no property list"},
      {"// !$*UTF8*$!\n/* only a comment */\n", "p:3: holds no property list"},
      {"{\n\ta = b;\n", "p:1: a dictionary that is not closed (no '}')"},
      {"{\n\ta = \"b;\n}\n", "p:2: a quoted string that is not closed"},
      {"{\n\ta = b\n}\n", "p:3: no ';' after the value of 'a'"},
      {"{ a b; }", "p:1: no '=' after the key 'a'"},
      {"{ = b; }", "p:1: a dictionary's key is not a string"},
      {"{ a = ; }", "p:1: ';' where a value should be"},
      {"{ a = (b,", "p:1: an array that is not closed (no ')')"},
      {"{ a = (b c); }", "p:1: an array's value is followed by neither ',' nor ')'"},
      {"{ a = (b, ; }", "p:1: ';' where a value should be"},
      {"{ a = <0g>; }", "p:1: a character other than a hexadecimal digit in data"},
      {"{ a = <abc>; }", "p:1: data of an odd number of hexadecimal digits"},
      {"{ a = <ab; }", "p:1: a character other than a hexadecimal digit in data"},
      {"{ a = \"\\U\"; }", "p:1: \\U without hexadecimal digits"},
      {"{\n/* open", "p:2: a comment that is not closed (no */)"},
      {"{ a = b; } c", "p:1: text after the end of the property list"},
      {"{ a = \x01; }", "p:1: '\\x01' where a value should be"},
      {std::string(kMaxPbxprojDepth + 1, '(') + std::string(kMaxPbxprojDepth + 1, ')'), "p:1: nested deeper than 32 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReadPbxproj(c.text, "p");
      ADD_FAILURE() << "read";
    } catch (const PbxprojError& failure) {
      EXPECT_EQ(failure.what(), c.message);
    }
  }
  // Limits before the tree is built: the size, the number of values.
  EXPECT_THROW(ReadPbxproj(std::string(kMaxPbxprojBytes + 1, ' '), "p"), PbxprojError);
  // The loop runs to i <= kMaxPbxprojValues and so writes one value more than the limit. At two
  // bytes a value the text is about 2 MB, which has to stay within kMaxPbxprojBytes for the
  // message about values to be the one given.
  std::string many = "(";
  for (std::size_t i = 0; i <= kMaxPbxprojValues; ++i) many += "a,";
  try {
    ReadPbxproj(many + ")", "p");
    ADD_FAILURE() << "read";
  } catch (const PbxprojError& failure) {
    EXPECT_EQ(std::string(failure.what()), "p:1: more than 1048576 values");
  }
}

// A bare string has to be readable back as one token: '<' would start data, a space would end the
// string, and an empty one would leave nothing to read. Inside quotes, the quote, the backslash
// and the line end are escaped.
TEST(Pbxproj, WritesStringsBareOrQuotedAsXcodeDoes) {
  EXPECT_EQ(PbxprojString("LaunchScreen.storyboard"), "LaunchScreen.storyboard");
  EXPECT_EQ(PbxprojString("<group>"), "\"<group>\"");
  EXPECT_EQ(PbxprojString("My App/a \"b\"\\\n"), "\"My App/a \\\"b\\\"\\\\\\n\"");
  EXPECT_EQ(PbxprojString(""), "\"\"");
}

// A small project of Xcode's layout, its parts given: an app target whose
// folder App is a group holding the catalog, built in its Resources.
struct Parts {
  // Each part is pasted in as it stands, so it brings its own tabs and final line end. The
  // defaults let a case name only the parts it needs, but designated initializers have to keep
  // this order of declaration.
  std::string buildFiles = {}, fileReferences = {}, lastFileReferences = {}, children = {}, resources = {}, settings = {},
              targets = {}, configurations = {};
  // A case that adds a configuration to the list replaces this whole text, so it has to repeat the
  // Debug line.
  std::string configurationIds = "\t\t\t\t000000000000000000000040 /* Debug */,\n";
};

// The ids tie the objects together. Target 30 leads through phase 31 and build file 11 to the
// catalog's reference 10, and through list 50 to configuration 40; group 20 holds reference 10 as
// a child. File references have two slots, before and after ContentView's id C5..., because new
// ones are placed by id: 06... belongs before it and FD... after it.
std::string Project(const Parts& p) {
  return "// !$*UTF8*$!\n{\n\tarchiveVersion = 1;\n\tobjectVersion = 56;\n\tobjects = {\n\n"
         "/* Begin PBXBuildFile section */\n"
         "\t\t000000000000000000000011 /* Assets.xcassets in Resources */ = {isa = PBXBuildFile; fileRef = 000000000000000000000010 /* Assets.xcassets */; };\n" +
         p.buildFiles +
         "/* End PBXBuildFile section */\n\n"
         "/* Begin PBXFileReference section */\n"
         "\t\t000000000000000000000010 /* Assets.xcassets */ = {isa = PBXFileReference; lastKnownFileType = folder.assetcatalog; path = Assets.xcassets; sourceTree = \"<group>\"; };\n" +
         p.fileReferences +
         "\t\tC50000000000000000000012 /* ContentView.swift */ = {isa = PBXFileReference; lastKnownFileType = sourcecode.swift; path = ContentView.swift; sourceTree = \"<group>\"; };\n" +
         p.lastFileReferences +
         "/* End PBXFileReference section */\n\n"
         "/* Begin PBXGroup section */\n"
         "\t\t000000000000000000000020 /* App */ = {\n\t\t\tisa = PBXGroup;\n\t\t\tchildren = (\n"
         "\t\t\t\tC50000000000000000000012 /* ContentView.swift */,\n"
         "\t\t\t\t000000000000000000000010 /* Assets.xcassets */,\n" +
         p.children +
         "\t\t\t);\n\t\t\tpath = App;\n\t\t\tsourceTree = \"<group>\";\n\t\t};\n"
         "/* End PBXGroup section */\n\n"
         "/* Begin PBXNativeTarget section */\n"
         "\t\t000000000000000000000030 /* App */ = {\n\t\t\tisa = PBXNativeTarget;\n"
         "\t\t\tbuildConfigurationList = 000000000000000000000050 /* Build configuration list for PBXNativeTarget \"App\" */;\n"
         "\t\t\tbuildPhases = (\n\t\t\t\t000000000000000000000031 /* Resources */,\n\t\t\t);\n"
         "\t\t\tname = App;\n\t\t\tproductType = \"com.apple.product-type.application\";\n\t\t};\n" +
         p.targets +
         "/* End PBXNativeTarget section */\n\n"
         "/* Begin PBXResourcesBuildPhase section */\n"
         "\t\t000000000000000000000031 /* Resources */ = {\n\t\t\tisa = PBXResourcesBuildPhase;\n\t\t\tfiles = (\n"
         "\t\t\t\t000000000000000000000011 /* Assets.xcassets in Resources */,\n" +
         p.resources +
         "\t\t\t);\n\t\t};\n"
         "/* End PBXResourcesBuildPhase section */\n\n"
         "/* Begin XCBuildConfiguration section */\n"
         "\t\t000000000000000000000040 /* Debug */ = {\n\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n" +
         p.settings + "\t\t\t};\n\t\t\tname = Debug;\n\t\t};\n" + p.configurations +
         "/* End XCBuildConfiguration section */\n\n"
         "/* Begin XCConfigurationList section */\n"
         "\t\t000000000000000000000050 /* Build configuration list for PBXNativeTarget \"App\" */ = {\n\t\t\tisa = XCConfigurationList;\n"
         "\t\t\tbuildConfigurations = (\n" +
         p.configurationIds +
         "\t\t\t);\n\t\t};\n"
         "/* End XCConfigurationList section */\n\t};\n\trootObject = 000000000000000000000060 /* Project object */;\n}\n";
}

// The lines sync adds for the storyboard and the .icon: their ids are the
// hashes of what they name, sorted among the project's.
const std::string kStoryboardBuild =
    "\t\t217F47F5DE385525AB60896A /* LaunchScreen.storyboard in Resources */ = {isa = PBXBuildFile; fileRef = FD73CBF9C58FBB5C6A3AA605 /* LaunchScreen.storyboard */; };\n";
// Its id 1067... is lower than the storyboard's 217F..., so this line comes first in the section
// although the icon is the second file of the edit.
const std::string kIconBuild =
    "\t\t1067393914476B6C4777BBF9 /* AppIcon.icon in Resources */ = {isa = PBXBuildFile; fileRef = 065F9803D3CF5F6729189FCC /* AppIcon.icon */; };\n";
const std::string kIconReference =
    "\t\t065F9803D3CF5F6729189FCC /* AppIcon.icon */ = {isa = PBXFileReference; lastKnownFileType = folder.iconcomposer.icon; path = AppIcon.icon; sourceTree = \"<group>\"; };\n";
const std::string kStoryboardReference =
    "\t\tFD73CBF9C58FBB5C6A3AA605 /* LaunchScreen.storyboard */ = {isa = PBXFileReference; lastKnownFileType = file.storyboard; path = LaunchScreen.storyboard; sourceTree = \"<group>\"; };\n";
// Children and resources are not sorted by id: new ones follow the existing entries in the order
// of the edit's resources, FD... before 06....
const std::string kChildren = "\t\t\t\tFD73CBF9C58FBB5C6A3AA605 /* LaunchScreen.storyboard */,\n\t\t\t\t065F9803D3CF5F6729189FCC /* AppIcon.icon */,\n";
const std::string kResources =
    "\t\t\t\t217F47F5DE385525AB60896A /* LaunchScreen.storyboard in Resources */,\n\t\t\t\t1067393914476B6C4777BBF9 /* AppIcon.icon in Resources */,\n";
// GENERATE_INFOPLIST_FILE and PRODUCT_NAME leave a gap in the alphabet between them, where the
// storyboard's setting has to land.
const std::string kGenerated = "\t\t\t\tGENERATE_INFOPLIST_FILE = YES;\n\t\t\t\tPRODUCT_NAME = \"$(TARGET_NAME)\";\n";
// The same with the launch storyboard's setting, in the order of the names.
const std::string kGeneratedNamed =
    "\t\t\t\tGENERATE_INFOPLIST_FILE = YES;\n\t\t\t\tINFOPLIST_KEY_UILaunchStoryboardName = LaunchScreen;\n"
    "\t\t\t\tPRODUCT_NAME = \"$(TARGET_NAME)\";\n";
// Sorts ahead of the other settings used here, so the cases put it first.
const std::string kIconName = "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon;\n";

// A second target, of unit tests, with its own configuration: not an app.
const std::string kTestTarget =
    "\t\t7E0000000000000000000030 /* AppTests */ = {\n\t\t\tisa = PBXNativeTarget;\n"
    "\t\t\tbuildConfigurationList = 7E0000000000000000000050;\n\t\t\tbuildPhases = (\n\t\t\t);\n"
    "\t\t\tname = AppTests;\n\t\t\tproductType = \"com.apple.product-type.bundle.unit-test\";\n\t\t};\n";
// It generates its Info.plist just as the app does and has no icon setting, so an edit that
// reached beyond the app's own configuration list would change these lines.
const std::string kTestConfiguration =
    "\t\t7E0000000000000000000040 /* Debug */ = {\n\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n"
    "\t\t\t\tGENERATE_INFOPLIST_FILE = YES;\n\t\t\t};\n\t\t\tname = Debug;\n\t\t};\n"
    "\t\t7E0000000000000000000050 = {isa = XCConfigurationList; buildConfigurations = (7E0000000000000000000040, ); };\n";

// The catalog marks the place: new files join the group that holds its reference and the resources
// phase that builds it.
XcodeAppEdit Edit(bool generated) {
  XcodeAppEdit edit{.target = "", .catalog = "App/Assets.xcassets", .resources = {"LaunchScreen.storyboard", "AppIcon.icon"},
                    .settings = {{"ASSETCATALOG_COMPILER_APPICON_NAME", "AppIcon"}}};
  // Xcode takes INFOPLIST_KEY_ settings into an Info.plist it generates. An app with a plist file
  // of its own gets the name in that file instead, so the edit leaves the setting out.
  if (generated) edit.settings.push_back({"INFOPLIST_KEY_UILaunchStoryboardName", "LaunchScreen"});
  return edit;
}

// Each case builds the project before and after from the same Parts, so the expected text differs
// only in the parts a case changes. The copies of added below are adjusted one by one and have to
// be complete before the table reads them.
TEST(XcodeProject, NamesTheNewFilesAndSettingsInTheAppTargetOnly) {
  struct Case {
    const char* what;
    std::string before, after;
    XcodeAppEdit edit;
  };
  const Parts generated{.settings = kGenerated};
  const Parts added{.buildFiles = kIconBuild + kStoryboardBuild, .fileReferences = kIconReference,
                    .lastFileReferences = kStoryboardReference, .children = kChildren, .resources = kResources,
                    .settings = kIconName + kGeneratedNamed};
  Parts ownPlist{.settings = "\t\t\t\tINFOPLIST_FILE = \"$(SRCROOT)/App/Info.plist\";\n"};
  Parts ownPlistAdded = added;
  // The new files' entries are those of added; only the settings differ. The icon's name sorts
  // before INFOPLIST_FILE, and no storyboard setting appears.
  ownPlistAdded.settings = kIconName + ownPlist.settings;
  Parts twoTargets = generated;
  twoTargets.targets = kTestTarget;
  twoTargets.configurations = kTestConfiguration;
  Parts twoTargetsAdded = added;
  twoTargetsAdded.targets = kTestTarget;
  twoTargetsAdded.configurations = kTestConfiguration;
  // A set value that differs is replaced; the storyboard's reference of a
  // localized variant group is the group's own.
  Parts otherIcon{.settings = "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = \"Old Icon\";\n" + kGenerated};
  // The result is exactly added: the quoted "Old Icon" gives way to a bare AppIcon on the same
  // line, with no second entry for the name.
  Parts otherIconAdded = added;
  Parts variant{.fileReferences = kIconReference, .children = "\t\t\t\t9B0000000000000000000001 /* LaunchScreen.storyboard */,\n",
                .settings = kGenerated,
                .configurations = "\t\t9B0000000000000000000001 /* LaunchScreen.storyboard */ = {isa = PBXVariantGroup; children = (); "
                                  "name = LaunchScreen.storyboard; sourceTree = \"<group>\"; };\n"};
  Parts variantAdded = variant;
  // The variant group is already a child, so the icon is the only one added here.
  variantAdded.children += "\t\t\t\t065F9803D3CF5F6729189FCC /* AppIcon.icon */,\n";
  // The storyboard's build file has the same id 217F... as in the plain case, although its fileRef
  // is now the group 9B.... Its id therefore does not depend on which reference it builds.
  variantAdded.buildFiles =
      kIconBuild +
      "\t\t217F47F5DE385525AB60896A /* LaunchScreen.storyboard in Resources */ = {isa = PBXBuildFile; fileRef = 9B0000000000000000000001 /* LaunchScreen.storyboard */; };\n";
  variantAdded.resources = "\t\t\t\t217F47F5DE385525AB60896A /* LaunchScreen.storyboard in Resources */,\n"
                           "\t\t\t\t1067393914476B6C4777BBF9 /* AppIcon.icon in Resources */,\n";
  variantAdded.settings = kIconName + kGeneratedNamed;
  variantAdded.fileReferences = kIconReference;
  // Cleared after variantAdded was copied, so only the project before the edit lacks the icon's
  // reference.
  variant.fileReferences.clear();
  // The icon only, in a configuration whose settings are on one line.
  Parts oneLine{.configurations = "\t\t000000000000000000000041 /* Release */ = {isa = XCBuildConfiguration; buildSettings = {PRODUCT_NAME = App; }; name = Release; };\n",
                .configurationIds = "\t\t\t\t000000000000000000000040 /* Debug */,\n\t\t\t\t000000000000000000000041 /* Release */,\n"};
  Parts oneLineAdded = oneLine;
  // Settings on one line stay there: the new one goes in right after the '{' and is followed by a
  // space, not a line end.
  oneLineAdded.configurations = "\t\t000000000000000000000041 /* Release */ = {isa = XCBuildConfiguration; buildSettings = {ASSETCATALOG_COMPILER_APPICON_NAME = AppIcon; PRODUCT_NAME = App; }; name = Release; };\n";
  // The Debug configuration had no settings at all and gets its first one on a line of its own, so
  // one edit meets both layouts.
  oneLineAdded.settings = kIconName;
  oneLineAdded.buildFiles = kIconBuild;
  oneLineAdded.fileReferences = kIconReference;
  oneLineAdded.children = "\t\t\t\t065F9803D3CF5F6729189FCC /* AppIcon.icon */,\n";
  oneLineAdded.resources = "\t\t\t\t1067393914476B6C4777BBF9 /* AppIcon.icon in Resources */,\n";
  XcodeAppEdit iconOnly = Edit(false);
  // Leaves out the storyboard, so a single file is registered, with its own three entries.
  iconOnly.resources = {"AppIcon.icon"};
  // The group's children on the line of the last, which lacks its comma.
  const std::string lastChild = "\t\t\t\t000000000000000000000010 /* Assets.xcassets */,\n\t\t\t);";
  std::string oneLineChildren = Project(generated), oneLineChildrenAdded = Project(added);
  // The pattern runs on to the closing bracket so that it matches the group's children and nothing
  // earlier. If the layout of Project changes and find comes back empty-handed, replace throws
  // std::out_of_range and the test fails instead of trying the wrong text.
  oneLineChildren.replace(oneLineChildren.find(lastChild), lastChild.size(), "\t\t\t\t000000000000000000000010 /* Assets.xcassets */);");
  const std::string lastChildren = "\t\t\t\t000000000000000000000010 /* Assets.xcassets */,\n" + kChildren + "\t\t\t);";
  // The last child had no comma, so one is added after its comment. Both new children then stay on
  // that line, each followed by a comma and a space before the bracket.
  oneLineChildrenAdded.replace(oneLineChildrenAdded.find(lastChildren), lastChildren.size(),
                               "\t\t\t\t000000000000000000000010 /* Assets.xcassets */, FD73CBF9C58FBB5C6A3AA605 /* LaunchScreen.storyboard */, "
                               "065F9803D3CF5F6729189FCC /* AppIcon.icon */, );");

  // React Native's layout: a group of no folder, whose references name
  // their paths from the project's folder (and their names apart).
  const auto inFolder = [](std::string text) {
    // Two replacements move the folder from the group to the reference: App/Assets.xcassets
    // becomes the reference's path, and the group keeps a name but loses its path. Applied to both
    // the project before and the one after, they leave the icon's entries as the only difference.
    const std::string catalog = "lastKnownFileType = folder.assetcatalog; path = Assets.xcassets;";
    text.replace(text.find(catalog), catalog.size(), "lastKnownFileType = folder.assetcatalog; name = Assets.xcassets; path = App/Assets.xcassets;");
    const std::string path = "\t\t\tpath = App;\n";
    // replace returns a reference to the parameter, but the lambda's deduced return type is a
    // plain std::string, so the caller gets a value of its own.
    return text.replace(text.find(path), path.size(), "\t\t\tname = App;\n");
  };
  XcodeAppEdit iconInFolder = Edit(false);
  iconInFolder.resources = {"AppIcon.icon"};
  // The reference needs the folder in its path and the bare file name apart, as the catalog's
  // does. Its id is B2E5..., not the 065F... of kIconReference, since it names App/AppIcon.icon
  // and not AppIcon.icon. It still sorts before ContentView's C5..., so it goes in the first slot.
  const Parts inFolderAdded{
      .buildFiles = "\t\tE296C6950C21C50C81FED8A9 /* AppIcon.icon in Resources */ = {isa = PBXBuildFile; fileRef = B2E51F46A8423F7386E99EAC /* AppIcon.icon */; };\n",
      .fileReferences = "\t\tB2E51F46A8423F7386E99EAC /* AppIcon.icon */ = {isa = PBXFileReference; lastKnownFileType = folder.iconcomposer.icon; "
                        "name = AppIcon.icon; path = App/AppIcon.icon; sourceTree = \"<group>\"; };\n",
      .children = "\t\t\t\tB2E51F46A8423F7386E99EAC /* AppIcon.icon */,\n",
      .resources = "\t\t\t\tE296C6950C21C50C81FED8A9 /* AppIcon.icon in Resources */,\n",
      .settings = kIconName};

  const Case cases[] = {
      {"a group of no folder (React Native's)", inFolder(Project(Parts{})), inFolder(Project(inFolderAdded)), iconInFolder},
      {"a generated Info.plist: three entries a file and two settings", Project(generated), Project(added), Edit(true)},
      {"the entries there already: the bytes kept", Project(added), Project(added), Edit(true)},
      {"its own Info.plist: no launch storyboard setting", Project(ownPlist), Project(ownPlistAdded), Edit(false)},
      {"a test target beside the app: left alone", Project(twoTargets), Project(twoTargetsAdded), Edit(true)},
      {"another app icon's name: replaced", Project(otherIcon), Project(otherIconAdded), Edit(true)},
      {"a localized storyboard there: built by its variant group", Project(variant), Project(variantAdded), Edit(true)},
      {"settings on one line", Project(oneLine), Project(oneLineAdded), iconOnly},
      {"children on one line", oneLineChildren, oneLineChildrenAdded, Edit(true)},
      {"the last child without its comma",
       std::string(Project(generated)).replace(Project(generated).find("10 /* Assets.xcassets */,\n"), 26, "10 /* Assets.xcassets */\n"),
       std::string(Project(added)).replace(Project(added).find("10 /* Assets.xcassets */,\n"), 26, "10, /* Assets.xcassets */\n"), Edit(true)},
      {"children on one line, a comma in a comment after the last",
       std::string(oneLineChildren).replace(oneLineChildren.find("*/);"), 4, "*/ /* a, b */);"),
       std::string(oneLineChildrenAdded).replace(oneLineChildrenAdded.find("*/, FD73"), 8, "*/ /* a, b */, FD73"), Edit(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string after = WithXcodeAppEdit(c.before, "project.pbxproj", c.edit);
    EXPECT_EQ(after, c.after);
    // Ids drawn from what the entries name make this possible: a second edit arrives at the same
    // ids, finds them present and adds nothing.
    EXPECT_EQ(WithXcodeAppEdit(after, "project.pbxproj", c.edit), after) << "a second edit changed it";
  }

  const XcodeInfoPlist own = ReadXcodeInfoPlist(Project(ownPlist), "p", "");
  // The $(SRCROOT)/ in front is dropped, which leaves the path relative to the project's folder.
  EXPECT_EQ(own.files, std::vector<std::string>{"App/Info.plist"});
  EXPECT_FALSE(own.generated);
  EXPECT_TRUE(ReadXcodeInfoPlist(Project(twoTargets), "p", "").generated);
  // AppTests is a native target too; its productType is what keeps it off the list.
  EXPECT_EQ(XcodeAppTargets(Project(twoTargets), "p"), std::vector<std::string>{"App"});
}

// Xcode 16's projects: the app's folder is synchronized, and every file in
// it is built without a reference; only the settings change.
TEST(XcodeProject, ASynchronizedFolderGetsTheSettingsAlone) {
  // The project has no PBXGroup and no reference to the catalog. The target lists the synchronized
  // folder App instead, and the edit's catalog, App/Assets.xcassets, lies inside it, which is
  // enough to know that the target builds it.
  const auto project = [](const std::string& settings) {
    return "{\n\tobjectVersion = 77;\n\tobjects = {\n"
           "\t\tAA0000000000000000000001 /* App */ = {isa = PBXFileSystemSynchronizedRootGroup; path = App; sourceTree = \"<group>\"; };\n"
           "\t\tAA0000000000000000000002 /* App */ = {\n\t\t\tisa = PBXNativeTarget;\n\t\t\tbuildConfigurationList = AA0000000000000000000003;\n"
           "\t\t\tbuildPhases = (\n\t\t\t\tAA0000000000000000000005 /* Resources */,\n\t\t\t);\n"
           "\t\t\tfileSystemSynchronizedGroups = (\n\t\t\t\tAA0000000000000000000001 /* App */,\n\t\t\t);\n"
           "\t\t\tname = App;\n\t\t\tproductType = \"com.apple.product-type.application\";\n\t\t};\n"
           "\t\tAA0000000000000000000003 = {isa = XCConfigurationList; buildConfigurations = (AA0000000000000000000004, ); };\n"
           "\t\tAA0000000000000000000004 = {\n\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n" +
           settings +
           "\t\t\t};\n\t\t\tname = Debug;\n\t\t};\n"
           "\t\tAA0000000000000000000005 /* Resources */ = {isa = PBXResourcesBuildPhase; files = (\n\t\t\t); };\n"
           "\t};\n}\n";
  };
  // The edit still asks for both files, yet the phase's files stay empty and no reference appears.
  EXPECT_EQ(WithXcodeAppEdit(project(kGenerated), "p", Edit(true)), project(kIconName + kGeneratedNamed));
}

// An edit that cannot tell which target to change, or where the files belong, throws an
// OwnedFileError and returns no text.
TEST(XcodeProject, RefusesAProjectWithoutTheAppsPlaces) {
  Parts twoApps{.settings = kGenerated};
  twoApps.targets = "\t\t8A0000000000000000000030 /* Other */ = {isa = PBXNativeTarget; name = Other; productType = \"com.apple.product-type.application\"; };\n";
  const Parts noCatalog{.settings = kGenerated};
  std::string unbuilt = Project(noCatalog);
  // The comma and line end in the pattern single out the phase's entry; the build file object has
  // the same id and comment but goes on with " = {". The object itself stays, so the catalog has a
  // build file that no phase lists.
  unbuilt.replace(unbuilt.find("\t\t\t\t000000000000000000000011 /* Assets.xcassets in Resources */,\n"),
                  std::string("\t\t\t\t000000000000000000000011 /* Assets.xcassets in Resources */,\n").size(), "");
  std::string ungrouped = Project(noCatalog);
  // Here the resources phase still builds the catalog and only its place in the group is gone.
  // This separates the two requirements: being built and having a group.
  ungrouped.replace(ungrouped.find("\t\t\t\t000000000000000000000010 /* Assets.xcassets */,\n"),
                    std::string("\t\t\t\t000000000000000000000010 /* Assets.xcassets */,\n").size(), "");
  struct Case {
    std::string text, target, message;
  };
  // Faults in the property list's structure carry a line number. Those about targets and groups
  // concern the project as a whole and give only its name, with the app targets listed so that one
  // can be chosen.
  const Case cases[] = {
      {"{ objects = x; }", "", "p:1: the property list has no \"objects\" dictionary"},
      {"{\n objects = {\n  A = b;\n };\n}", "", "p:3: the object 'A' is not a dictionary"},
      {"{ objects = { }; }", "", "p: has no app target (a PBXNativeTarget of productType com.apple.product-type.application)"},
      {Project(twoApps), "", "p: has several app targets: 'App', 'Other'"},
      {Project(twoApps), "Third", "p: no app target is named 'Third' (its app targets: 'App', 'Other')"},
      {unbuilt, "", "p: the app target 'App' builds no Assets.xcassets (no reference among its resources, no synchronized folder 'App')"},
      {ungrouped, "", "p: no group holds the reference of Assets.xcassets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    XcodeAppEdit edit = Edit(true);
    // The target is the only part of the edit that varies between the cases.
    edit.target = c.target;
    try {
      WithXcodeAppEdit(c.text, "p", edit);
      ADD_FAILURE() << "edited";
    } catch (const OwnedFileError& failure) {
      EXPECT_EQ(failure.what(), c.message);
    }
  }
  // Named, the second app is the one edited.
  XcodeAppEdit other = Edit(false);
  other.target = "Other";
  // Other has no build phases, so there is nowhere to put files.
  other.resources.clear();
  // Other has no configuration list either, so the icon's setting has nowhere to go and the text
  // comes back as it was. App lacks that setting, so an edit that fell on App by mistake would
  // have added it and failed the comparison.
  EXPECT_EQ(WithXcodeAppEdit(Project(twoApps), "p", other), Project(twoApps));
  // The names come in the order of the targets in the file.
  EXPECT_EQ(XcodeAppTargets(Project(twoApps), "p"), (std::vector<std::string>{"App", "Other"}));
}

}  // namespace
}  // namespace velmora::projects
