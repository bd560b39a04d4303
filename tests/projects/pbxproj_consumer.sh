#!/usr/bin/env bash
# An Xcode project after sync, read by a consumer nobody here wrote: the
# `xcode` package of npm (the project.pbxproj parser of Cordova's and
# Expo's tooling), installed at test time into NPM_FOLDER. In a copy of
# tests/data/projects/xcode with splash screens and the layered .icon:
#   - the package reads the edited project.pbxproj and finds the storyboard
#     and the .icon as file references of their types, in the catalog's
#     group and the app target's resources, and the launch storyboard's and
#     the app icon's build settings in the app's configurations;
#   - a second sync changes nothing;
#   - an app target with an Info.plist of its own gets the storyboard's
#     name there, not in its build settings;
#   - a Capacitor app's iOS project gets the layered icon alike, and
#     without its .xcodeproj the target is a project file error;
#   - a project with two app targets is a project file error naming them
#     (exit 2) until app-target names one;
#   - a project.pbxproj that does not parse stops the sync with its path,
#     line and reason (exit 1), nothing written.
#
#   pbxproj_consumer.sh VELMORA_CLI NPM_FOLDER
#
# Skipped (77) where npm or node is not installed.
set -uo pipefail
cli=$(realpath "${1:?usage: pbxproj_consumer.sh VELMORA_CLI NPM_FOLDER}")
npm_folder=${2:?usage: pbxproj_consumer.sh VELMORA_CLI NPM_FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../data
# shellcheck source=../support/lib.sh
source "$here/../support/lib.sh"
need_tools git npm node
failures=0

# The parser, once per build tree: the version Cordova's tooling pins.
if [ ! -f "$npm_folder/node_modules/xcode/package.json" ]; then
  mkdir -p "$npm_folder"
  npm install --no-audit --no-fund --prefix "$npm_folder" xcode@3.0.1 >"$npm_folder/install.log" 2>&1 ||
    fail "npm could not install the xcode package: $(tail -n 5 "$npm_folder/install.log")"
fi
export NODE_PATH=$npm_folder/node_modules

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org

project=$work/xcode
pbxproj=$project/App.xcodeproj/project.pbxproj
cp -r "$data/projects/xcode" "$project"
cp "$data/window/basn6a08.png" "$project/icon.png"
git -C "$project" init -q && git -C "$project" add -A && git -C "$project" commit -q -m "the Xcode project"
"$cli" init --project "$project" "$project/icon.png" >/dev/null 2>&1 || fail "init failed"
sed -i 's/^# apple-icon = false.*/apple-icon = true/' "$project/velmora.toml"
grep -q '^apple-icon = true' "$project/velmora.toml" && grep -q '^splash = true' "$project/velmora.toml" ||
  fail "init's file has no apple-icon line or no splash: $(cat "$project/velmora.toml")"
"$cli" sync --project "$project" >/dev/null 2>"$work/err" || fail "sync failed: $(cat "$work/err")"
node "$here/pbxproj_check.js" "$pbxproj" LaunchScreen.storyboard=file.storyboard AppIcon.icon=folder.iconcomposer.icon \
  INFOPLIST_KEY_UILaunchStoryboardName=LaunchScreen ASSETCATALOG_COMPILER_APPICON_NAME=AppIcon ||
  check_failed "the xcode package does not find the new entries"
[ -f "$project/App/AppIcon.icon/icon.json" ] && [ -f "$project/App/LaunchScreen.storyboard" ] ||
  check_failed "no App/AppIcon.icon/icon.json or App/LaunchScreen.storyboard"
# Every line the edit changed is one it added (nothing of the file's own
# removed): four lines each for the two files, and the launch
# storyboard's setting in each of the app's two configurations (the app
# icon's name is AppIcon already).
diff <(git -C "$project" show HEAD:App.xcodeproj/project.pbxproj) "$pbxproj" >"$work/diff"
[ "$(grep -c '^<' "$work/diff")" = 0 ] && [ "$(grep -c '^>' "$work/diff")" = 10 ] ||
  check_failed "the edit of project.pbxproj is not 10 added lines: $(cat "$work/diff")"
git -C "$project" add -A && git -C "$project" commit -q -m synced
second=$("$cli" sync --project "$project" 2>/dev/null)
[ -z "$second" ] && [ -z "$(git -C "$project" status --porcelain)" ] || check_failed "the second sync wrote: $second"

# An app target with an Info.plist of its own: the file names the
# storyboard, and the build settings stay as they were.
own=$work/own-plist
cp -r "$data/projects/xcode" "$own"
cp "$data/window/basn6a08.png" "$own/icon.png"
sed -i -e 's|GENERATE_INFOPLIST_FILE = YES;|INFOPLIST_FILE = "$(SRCROOT)/App/Info.plist";|' \
  -e '/INFOPLIST_KEY_/d' "$own/App.xcodeproj/project.pbxproj"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
  '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">' \
  '<plist version="1.0">' '<dict>' '	<key>CFBundleName</key>' '	<string>App</string>' '</dict>' '</plist>' >"$own/App/Info.plist"
printf '%s\n' '[sources]' 'icon = "icon.png"' '[splash]' 'logo = "icon.png"' '[targets.xcode]' 'splash = true' >"$own/velmora.toml"
"$cli" sync --project "$own" >/dev/null 2>"$work/err" || check_failed "own Info.plist: sync failed: $(cat "$work/err")"
grep -q '<key>UILaunchStoryboardName</key>' "$own/App/Info.plist" || check_failed "own Info.plist: it names no storyboard"
! grep -q 'INFOPLIST_KEY_UILaunchStoryboardName' "$own/App.xcodeproj/project.pbxproj" ||
  check_failed "own Info.plist: the build settings name the storyboard too"
node "$here/pbxproj_check.js" "$own/App.xcodeproj/project.pbxproj" LaunchScreen.storyboard=file.storyboard >/dev/null ||
  check_failed "own Info.plist: the xcode package does not find the storyboard"

# A Capacitor app's iOS project (ios/App/App.xcodeproj, the app's folder
# ios/App/App: the layout of the Xcode fixture) gets the layered icon too.
capacitor=$work/capacitor
cp -r "$data/projects/capacitor" "$capacitor"
cp -r "$data/projects/xcode/App.xcodeproj" "$capacitor/ios/App/"
cp "$data/window/basn6a08.png" "$capacitor/icon.png"
printf '%s\n' '[sources]' 'icon = "icon.png"' '[targets.capacitor]' 'apple-icon = true' >"$capacitor/velmora.toml"
"$cli" sync --project "$capacitor" >/dev/null 2>"$work/err" || check_failed "capacitor: sync failed: $(cat "$work/err")"
[ -f "$capacitor/ios/App/App/AppIcon.icon/icon.json" ] || check_failed "capacitor: no ios/App/App/AppIcon.icon"
node "$here/pbxproj_check.js" "$capacitor/ios/App/App.xcodeproj/project.pbxproj" AppIcon.icon=folder.iconcomposer.icon \
  ASSETCATALOG_COMPILER_APPICON_NAME=AppIcon >/dev/null || check_failed "capacitor: the xcode package does not find the icon"
rm -r "$capacitor/ios/App/App.xcodeproj"
err=$("$cli" sync --project "$capacitor" 2>&1 >/dev/null); status=$?
[ $status -eq 2 ] && [ "$err" = "velmora-cli: velmora.toml:3: targets.capacitor: no .xcodeproj in 'ios/App' to build the new files into" ] ||
  check_failed "capacitor without its Xcode project: exit $status, '$err'"

# Two app targets: the file must name one.
git -C "$project" checkout -q HEAD~1 -- App.xcodeproj/project.pbxproj
sed -i 's|^/\* Begin PBXNativeTarget section \*/$|&\n\t\t4A1F2C992B6D1E2000A1B2C3 /* Widget */ = {isa = PBXNativeTarget; buildConfigurationList = 4A1F2C452B6D1E2100A1B2C3; buildPhases = (); name = Widget; productType = "com.apple.product-type.application"; };|' "$pbxproj"
git -C "$project" add -A && git -C "$project" commit -q -m "a second app"
err=$("$cli" sync --project "$project" 2>&1 >/dev/null); status=$?
line=$(grep -n '^\[targets.xcode\]' "$project/velmora.toml" | cut -d: -f1)
wanted="velmora-cli: velmora.toml:$line: targets.xcode: App.xcodeproj has several app targets ('Widget', 'App'): name one with app-target"
[ $status -eq 2 ] && [ "$err" = "$wanted" ] || check_failed "two app targets: exit $status, '$err' (wanted '$wanted')"
[ -z "$(git -C "$project" status --porcelain)" ] || check_failed "two app targets: something was written"
sed -i 's/^apple-icon = true/&\napp-target = "App"/' "$project/velmora.toml"
"$cli" sync --project "$project" >/dev/null 2>"$work/err" || check_failed "sync with app-target failed: $(cat "$work/err")"
grep -q 'LaunchScreen.storyboard in Resources' "$pbxproj" || check_failed "app-target: the app's resources do not name the storyboard"

# A project.pbxproj that does not parse: its path, line and reason, exit 1.
git -C "$project" add -A && git -C "$project" commit -q -m "named"
printf '// !$*UTF8*$!\n{\n\tobjects = {\n\t\tA = {isa = PBXGroup;\n' >"$pbxproj"
git -C "$project" add -A && git -C "$project" commit -q -m broken
rm "$project/App/LaunchScreen.storyboard"
err=$("$cli" sync --project "$project" 2>&1 >/dev/null); status=$?
[ $status -eq 1 ] && [[ $err == *"App.xcodeproj/project.pbxproj:4: a dictionary that is not closed (no '}')"* ]] ||
  check_failed "a broken project.pbxproj: exit $status, '$err'"
[ ! -e "$project/App/LaunchScreen.storyboard" ] || check_failed "a broken project.pbxproj: the storyboard was written"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
