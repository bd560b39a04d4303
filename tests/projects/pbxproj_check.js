// The edited project.pbxproj as the `xcode` package of npm (the parser of
// Cordova's and Expo's tooling) reads it: each file named on the command
// line is a file reference of the type given, a child of the group that
// holds the asset catalog, and built in the app target's resources phase;
// each build setting given is set in every configuration of the app target
// and in no other target's.
//
//   node pbxproj_check.js PROJECT.PBXPROJ NAME=TYPE... SETTING=VALUE...
//
// Prints what it found; exits 1 on the first thing that is not so.
const xcode = require('xcode');

const [path, ...wants] = process.argv.slice(2);
const project = xcode.project(path);
project.parseSync();
const objects = project.hash.project.objects;
const unquote = (s) => (typeof s === 'string' ? s.replace(/^"(.*)"$/, '$1') : s);
const fail = (what) => {
  console.log(`${path}: ${what}`);
  process.exit(1);
};

const targets = Object.entries(objects.PBXNativeTarget).filter(([id, t]) => typeof t === 'object');
const apps = targets.filter(([, t]) => unquote(t.productType) === 'com.apple.product-type.application');
if (apps.length !== 1) fail(`${apps.length} app targets`);
const [appId, app] = apps[0];
const phase = project.pbxResourcesBuildPhaseObj(appId);
if (!phase) fail('the app target has no resources phase');
const built = phase.files.map((f) => objects.PBXBuildFile[f.value]).map((b) => b && b.fileRef);
const groups = Object.entries(objects.PBXGroup).filter(([, g]) => typeof g === 'object');
const groupOf = (ref) => groups.find(([, g]) => g.children.some((c) => c.value === ref));
const catalog = Object.keys(objects.PBXFileReference).find((id) => unquote(objects.PBXFileReference[id].path) === 'Assets.xcassets');
const catalogGroup = groupOf(catalog);

const configurationsOf = (target) =>
  objects.XCConfigurationList[target.buildConfigurationList].buildConfigurations.map((c) => objects.XCBuildConfiguration[c.value]);

for (const want of wants) {
  const [name, value] = want.split('=');
  if (name.includes('.')) {
    const ref = Object.keys(objects.PBXFileReference).find(
      (id) => typeof objects.PBXFileReference[id] === 'object' && unquote(objects.PBXFileReference[id].path) === name);
    if (!ref) fail(`no file reference of ${name}`);
    const type = unquote(objects.PBXFileReference[ref].lastKnownFileType);
    if (type !== value) fail(`${name} is of type ${type}, not ${value}`);
    if (!built.includes(ref)) fail(`${name} is not in the app target's resources`);
    if (!catalogGroup || groupOf(ref)[0] !== catalogGroup[0]) fail(`${name} is not in the group of Assets.xcassets`);
    console.log(`${name}: ${type}, in the group ${unquote(catalogGroup[1].path)}, built in ${unquote(app.name)}'s resources`);
  } else {
    for (const c of configurationsOf(app))
      if (unquote(c.buildSettings[name]) !== value) fail(`${name} of ${unquote(app.name)} ${c.name} is ${c.buildSettings[name]}`);
    for (const [id, t] of targets)
      if (id !== appId && configurationsOf(t).some((c) => name in c.buildSettings)) fail(`${name} set in ${t.name}`);
    console.log(`${name} = ${value} in ${unquote(app.name)}'s configurations`);
  }
}
