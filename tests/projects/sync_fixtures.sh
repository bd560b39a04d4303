#!/usr/bin/env bash
# velmora-cli init and sync in the app projects of tests/data/projects: in a
# copy of each, under git, init writes velmora.toml and names the framework,
# sync writes the icons, a second sync touches no file (git status clean,
# modification times kept) and --check exits 0; then what was written is
# read by consumers nobody here wrote:
#   - every Contents.json parses, and each file it names exists at its
#     declared pixel size (Pillow);
#   - the Android resources sync wrote (the notification icons too)
#     compile with aapt against the platform's framework resources, and
#     every XML, storyboard and plist of the project is well-formed
#     (xmllint);
#   - .ico and .icns files hold their sizes (icotool: an app's .ico the 14
#     windows-app sizes; icns2png);
#   - Flutter's synced web/index.html, served from 127.0.0.1, loads every
#     startup picture and favicon it links in headless Chromium;
#   - an edited manifest names the launcher icons.
# Then the failures: bad project files (exit 2, their message, nothing
# written), a stale file under --check (exit 1), init over an existing file
# (exit 1) and with a picture outside the project (exit 2).
#
#   sync_fixtures.sh VELMORA_CLI [PYTHON]
#
# PYTHON: an interpreter with Pillow (default python3).
set -uo pipefail
cli=$(realpath "${1:?usage: sync_fixtures.sh VELMORA_CLI [PYTHON]}")
python=${2:-python3}
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../data
# shellcheck source=../support/lib.sh
source "$here/../support/lib.sh"
need_tools git xmllint aapt icotool icns2png
"$python" -c 'import PIL' 2>/dev/null || skip "$python has no Pillow"
framework_res=/usr/share/android-framework-res/framework-res.apk
[ -f "$framework_res" ] || skip "android-framework-res is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org

commit_all() { git -C "$1" add -A && git -C "$1" commit -q -m "$2"; }

# Contents.json files: parse, and every file named at its size.
check_catalogs() {
  "$python" - "$1" <<'PY'
import json, os, sys
from PIL import Image
root = sys.argv[1]
bad = 0
for folder, _, files in os.walk(root):
    if "Contents.json" not in files or "/.git" in folder:
        continue
    path = os.path.join(folder, "Contents.json")
    try:
        doc = json.load(open(path))
    except ValueError as e:
        print(f"{path}: not JSON: {e}"); bad += 1; continue
    for entry in doc.get("images", []):
        name = entry.get("filename")
        if not name:
            continue
        file = os.path.join(folder, name)
        if not os.path.isfile(file):
            print(f"{path}: names {name}, which is not there"); bad += 1; continue
        if "size" in entry and folder.endswith(".appiconset"):
            points = float(entry["size"].split("x")[0])
            scale = int(entry.get("scale", "1x")[:-1])
            want = round(points * scale)
            got = Image.open(file).size
            if got != (want, want):
                print(f"{file}: {got[0]}x{got[1]}, Contents.json declares {want}x{want}"); bad += 1
sys.exit(1 if bad else 0)
PY
}

# The launcher icons sync wrote, compiled by aapt with a manifest that uses
# them.
check_android_res() {
  local res=$1 out=$work/aapt
  rm -rf "$out" && mkdir -p "$out/res"
  cp -r "$res"/mipmap-* "$out/res/"
  mkdir -p "$out/res/values" && cp "$res/values/ic_launcher_background.xml" "$out/res/values/"
  # The notification icons, the application's logo for aapt to resolve.
  local logo=""
  for density in mdpi hdpi xhdpi xxhdpi xxxhdpi; do
    [ -f "$res/drawable-$density/ic_stat_app.png" ] || continue
    mkdir -p "$out/res/drawable-$density" && cp "$res/drawable-$density/ic_stat_app.png" "$out/res/drawable-$density/"
    logo=' android:logo="@drawable/ic_stat_app"'
  done
  printf '%s\n' '<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="org.example.icons">' \
    "  <application android:icon=\"@mipmap/ic_launcher\"$logo/>" '</manifest>' >"$out/AndroidManifest.xml"
  aapt package -f -M "$out/AndroidManifest.xml" -S "$out/res" -I "$framework_res" -F "$out/app.apk" >"$out/log" 2>&1 ||
    { cat "$out/log"; return 1; }
}

# The splash screen's Android resources of older Androids (colours, logo
# bitmaps, the launch background) compiled by aapt; the Android 12 themes,
# whose attributes that framework predates, name only those four
# attributes and resources that exist.
check_android_splash() {
  local res=$1 out=$work/aapt-splash
  rm -rf "$out" && mkdir -p "$out/res"
  # (the base theme of a child-theme splash names the app's own theme: left out)
  (cd "$res" && find . -path './values*-v31' -prune -o \( -name 'velmora_splash_*' ! -name 'velmora_splash_theme.xml' \
      -o -name '*launch_background.xml' \) -print |
    while read -r f; do mkdir -p "$out/res/$(dirname "$f")" && cp "$f" "$out/res/$f"; done)
  printf '%s\n' '<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="org.example.splash">' \
    '  <application android:icon="@drawable/velmora_splash_logo"/>' '</manifest>' >"$out/AndroidManifest.xml"
  aapt package -f -M "$out/AndroidManifest.xml" -S "$out/res" -I "$framework_res" -F "$out/app.apk" >"$out/log" 2>&1 ||
    { cat "$out/log"; return 1; }
  "$python" - "$res" <<'PY'
import glob, os, sys, xml.etree.ElementTree as ET
res = sys.argv[1]
allowed = {"android:windowSplashScreenBackground", "android:windowSplashScreenAnimatedIcon",
           "android:windowSplashScreenIconBackgroundColor", "android:windowSplashScreenBrandingImage"}
colours = set()
for f in glob.glob(os.path.join(res, "values*/velmora_splash_colors.xml")):
    colours |= {c.get("name") for c in ET.parse(f).getroot().iter("color")}
bad = 0
for f in glob.glob(os.path.join(res, "values*-v31/velmora_splash_theme.xml")):
    for item in ET.parse(f).getroot().iter("item"):
        name, value = item.get("name"), item.text
        kind, _, resource = value[1:].partition("/")
        exists = resource in colours if kind == "color" else bool(glob.glob(os.path.join(res, "drawable*", resource + ".*")))
        if name not in allowed or not exists:
            print(f"{f}: {name} = {value}"); bad += 1
sys.exit(1 if bad else 0)
PY
}

# A launch storyboard names an image set and a colour set of its catalog.
check_storyboard() {
  "$python" - "$1" "$2" <<'PY'
import os, sys, xml.etree.ElementTree as ET
storyboard, catalog = sys.argv[1:3]
root = ET.parse(storyboard).getroot()
assert root.get("launchScreen") == "YES", "not a launch screen"
images = [i.get("image") for i in root.iter("imageView") if i.get("image")]
colours = [c.get("name") for c in root.iter("color") if c.get("name")]
missing = [n for n in images if not os.path.isdir(os.path.join(catalog, n + ".imageset"))]
missing += [n for n in colours if not os.path.isdir(os.path.join(catalog, n + ".colorset"))]
if not images or not colours or missing:
    sys.exit(f"{storyboard}: images {images}, colours {colours}, missing in {catalog}: {missing}")
PY
}

# The web's startup images as a browser gets them: headless Chromium loads
# the app's synced page from a local server, with the check's script added
# before </body>; the script loads every picture the startup links name and
# compares its size with its media query's device size times its pixel
# ratio (sides swapped in landscape), and every favicon link's picture; a
# console error or a picture that does not load fails.
check_startup_images() {
  local site=$1 page=$2
  cp "$here/startup_images_check.js" "$site/velmora-check.js"
  "$python" - "$site/$page" "$site/velmora-check.html" <<'PY'
import sys
page, check = sys.argv[1:3]
text = open(page, newline="").read()
at = text.rindex("</body>")
open(check, "w", newline="").write(text[:at] + '<script src="velmora-check.js"></script>\n' + text[at:])
PY
  chromium_page_check "$python" "$site" velmora-check.html "$work/dom.html"
}

# .ico: icotool lists the 16 and 32 frames, and the 256 one of an app's
# icon (a favicon stops at 48); .icns: icns2png lists the
# 1024 x 1024 entry (its libicns predates the smaller PNG types).
check_containers() {
  local file
  for file in "$@"; do
    case $file in
      *.ico)
        local frames widths
        frames=$(icotool -l "$file" 2>/dev/null)
        widths=$(sed -nE 's/.*--width=([0-9]+) .*/\1/p' <<<"$frames" | tr '\n' ' ')
        grep -q -- '--width=16 --height=16' <<<"$frames" && grep -q -- '--width=32 --height=32' <<<"$frames" &&
          { [[ $file == */favicon.ico ]] || [ "$widths" = "$windows_app_sizes" ]; } ||
          { echo "$file: $frames"; return 1; } ;;
      *.icns)
        icns2png -l "$file" 2>/dev/null | grep -q "'ic10' 1024x1024" || { echo "$file: $(icns2png -l "$file" 2>&1)"; return 1; } ;;
    esac
  done
}

# The fixtures' .ico files (favicons aside) hold the windows-app sizes
# (ico-sizes), as icotool lists them.
windows_app_sizes="16 20 24 30 32 36 40 48 60 64 72 80 96 256 "

# name | what init must say it found | a file sync must write | one it must edit or keep
fixtures=(
  "tauri|found tauri (src-tauri/tauri.conf.json)|src-tauri/icons/icon.icns|src-tauri/gen/apple/Assets.xcassets/AppIcon.appiconset/AppIcon-83.5x83.5@2x.png"
  "capacitor|found capacitor (capacitor.config.json)|android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png|ios/App/App/Assets.xcassets/AppIcon.appiconset/AppIcon-512@2x.png"
  "electron|found electron (package.json)|build/icon.ico|build/icons/1024x1024.png"
  "flutter|found flutter (pubspec.yaml)|windows/runner/resources/app_icon.ico|ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-83.5x83.5@2x.png"
  "react-native|found react-native (package.json)|android/app/src/main/res/mipmap-anydpi-v26/ic_launcher_round.xml|ios/RnApp/Images.xcassets/AppIcon.appiconset/AppIcon-1024.png"
  "android|found android (app/src/main/AndroidManifest.xml)|app/src/main/res/mipmap-mdpi/ic_launcher.png|app/src/main/res/values/ic_launcher_background.xml"
  "xcode|found xcode (App.xcodeproj)|App/Assets.xcassets/AppIcon.appiconset/AppIcon-1024-tinted.png|App/Assets.xcassets/AppIcon.appiconset/Contents.json"
)
for row in "${fixtures[@]}"; do
  IFS='|' read -r name found written kept <<<"$row"
  project=$work/$name
  cp -r "$data/projects/$name" "$project"
  cp "$data/window/basn6a08.png" "$project/icon.png"
  git -C "$project" init -q && commit_all "$project" "the framework's files"

  init_out=$("$cli" init --project "$project" "$project/icon.png" 2>&1) || check_failed "$name: init failed: $init_out"
  grep -qxF "$found" <<<"$init_out" || check_failed "$name: init did not say '$found': $init_out"
  # The web's startup pictures are the largest files of a sync (a phone's
  # whole screen each); Flutter's are loaded in Chromium below, the others
  # are left out to keep the sanitizer build's run short.
  [ "$name" = flutter ] || ! grep -q '^\[splash\]' "$project/velmora.toml" ||
    sed -i 's/^# web = "compact".*/web = "none"/' "$project/velmora.toml"
  # Electron's .icns on the macOS icon grid (Flutter's macOS set is on it
  # always): checked below.
  [ "$name" != electron ] || sed -i 's/^# icns-shape = "full".*/icns-shape = "macos"/' "$project/velmora.toml"
  # The outputs of [options] every fixture takes: notification icons where
  # Android resources are written, the windows-app sizes in each .ico.
  sed -i 's/^# android-notification = /android-notification = /; s/^# ico-sizes = /ico-sizes = /' "$project/velmora.toml"
  # The Xcode app's layered icon beside its catalog (named in
  # project.pbxproj, which pbxproj_consumer.sh reads with npm's parser).
  [ "$name" != xcode ] || sed -i 's/^# apple-icon = false.*/apple-icon = true/' "$project/velmora.toml"
  "$cli" sync --project "$project" >"$work/sync.out" 2>"$work/sync.err" ||
    { check_failed "$name: sync failed: $(cat "$work/sync.err")"; continue; }
  for f in "$written" "$kept"; do [ -s "$project/$f" ] || check_failed "$name: sync did not write $f"; done
  "$cli" sync --project "$project" --check >/dev/null 2>&1 || check_failed "$name: --check after a sync is not 0"
  commit_all "$project" "synced"
  touch -d '2001-01-01' "$project/$written"
  second=$("$cli" sync --project "$project" 2>/dev/null)
  [ -z "$second" ] || check_failed "$name: the second sync wrote: $second"
  [ -z "$(git -C "$project" status --porcelain)" ] || check_failed "$name: the second sync changed: $(git -C "$project" status --porcelain)"
  [ "$(date -r "$project/$written" +%Y)" = 2001 ] || check_failed "$name: the second sync touched $written"

  check_catalogs "$project" || check_failed "$name: asset catalogs"
  while IFS= read -r -d '' res; do
    check_android_res "$res" || check_failed "$name: aapt refused $res"
    for density in mdpi hdpi xhdpi xxhdpi xxxhdpi; do
      [ -s "$res/drawable-$density/ic_stat_app.png" ] || check_failed "$name: no notification icon in $res/drawable-$density"
    done
  done < <(find "$project" -type d -name res -path '*src/main/res' -print0; find "$project" -type d -path '*icons/android' -print0)
  while IFS= read -r -d '' xml; do
    xmllint --noout "$xml" 2>"$work/xmllint.err" || check_failed "$name: $xml is not well-formed: $(cat "$work/xmllint.err")"
  done < <(find "$project" -path "$project/.git" -prune -o -type f \( -name '*.xml' -o -name '*.storyboard' -o -name '*.plist' \) -print0)
  mapfile -t containers < <(find "$project" -name '*.ico' -o -name '*.icns')
  [ ${#containers[@]} -eq 0 ] || check_containers "${containers[@]}" || check_failed "$name: .ico or .icns"
  while IFS= read -r -d '' theme; do
    check_android_splash "$(dirname "$(dirname "$theme")")" || check_failed "$name: the Android splash resources"
  done < <(find "$project" -path '*/values-v31/velmora_splash_theme.xml' -print0)
  while IFS= read -r -d '' storyboard; do
    grep -q 'launchScreen="YES"' "$storyboard" || continue
    catalog=$(find "$(dirname "$storyboard")" "$(dirname "$(dirname "$storyboard")")" -maxdepth 1 -name '*.xcassets' | head -n1)
    check_storyboard "$storyboard" "$catalog" || check_failed "$name: $storyboard"
  done < <(find "$project" -name 'LaunchScreen.storyboard' -print0)
  while IFS= read -r manifest; do
    grep -q 'android:icon="@mipmap/ic_launcher"' "$manifest" && grep -q 'android:roundIcon="@mipmap/ic_launcher_round"' "$manifest" ||
      check_failed "$name: $manifest does not name the launcher icons"
  done < <(find "$project" -name AndroidManifest.xml -path '*src/main/*')
done

# The macOS grid, as read by icns2png and Pillow: the 1024 icon's opaque
# part is the 824 x 824 rounded square at +100+100, with transparent corners;
# the same of Flutter's macOS app icon set (its template's file names kept).
mkdir -p "$work/icns"
icns2png -x -s 1024 -o "$work/icns" "$work/electron/build/icon.icns" >/dev/null 2>&1 ||
  check_failed "electron: icns2png could not extract the 1024 icon"
"$python" - "$work/icns"/*1024x1024*.png "$work/flutter/macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_1024.png" <<'PY' ||
import sys
from PIL import Image
bad = 0
for path in sys.argv[1:]:
    image = Image.open(path).convert("RGBA")
    alpha = image.getchannel("A")
    box = alpha.point(lambda a: 255 if a == 255 else 0).getbbox()
    if image.size != (1024, 1024) or box != (100, 100, 924, 924) or image.getpixel((100, 100))[3] != 0 \
            or image.getpixel((512, 512))[3] != 255:
        print(f"{path}: {image.size}, opaque box {box}, corner {image.getpixel((100, 100))}"); bad += 1
sys.exit(1 if bad else 0)
PY
  check_failed "the macOS grid of electron's .icns or flutter's macOS set"

# The web app manifest of the Capacitor project names the web set's icons
# and keeps its other members in their order.
"$python" - "$work/capacitor/public/manifest.json" <<'PY' || check_failed "capacitor: public/manifest.json"
import json, os, sys
path = sys.argv[1]
manifest = json.load(open(path))
assert list(manifest) == ["name", "short_name", "start_url", "display", "icons"], list(manifest)
srcs = [icon["src"] for icon in manifest["icons"]]
assert srcs == ["icons/icon-192.png", "icons/icon-512.png", "icons/icon-maskable-512.png", "icons/icon-monochrome-512.png"], srcs
for src in srcs:
    assert os.path.isfile(os.path.join(os.path.dirname(path), src)), src
PY

# The app pages sync edits: Flutter's web/index.html gains the favicon's
# and the startup images' links (one per picture; the snippet file is not
# written), Capacitor's src/index.html the favicon's, its CRLF lines kept;
# nothing else of either changes.
page_diff() { diff <(git -C "$work/$1" show "HEAD~1:$2") "$work/$1/$2"; }
startup=$(find "$work/flutter/web/splash" -name 'apple-splash-*.png' | wc -l)
page_diff flutter web/index.html >"$work/page.diff"
[ "$(grep -c '^<' "$work/page.diff")" = 0 ] && [ "$(grep -c '^> ' "$work/page.diff")" = $((startup + 1)) ] &&
  [ "$(grep -c '^>   <link rel="apple-touch-startup-image"' "$work/page.diff")" = "$startup" ] &&
  grep -q '^>   <link rel="icon" type="image/png" sizes="96x96" href="favicon-96x96.png">$' "$work/page.diff" &&
  [ ! -e "$work/flutter/web/splash/apple-startup-images.html" ] ||
  check_failed "flutter: web/index.html's edit ($startup startup pictures): $(head -5 "$work/page.diff")"
page_diff capacitor src/index.html >"$work/page.diff"
[ "$(grep -c '^[<>]' "$work/page.diff")" = 1 ] &&
  grep -q $'^>     <link rel="icon" type="image/png" sizes="96x96" href="/icons/favicon-96x96.png">\r$' "$work/page.diff" ||
  check_failed "capacitor: src/index.html's edit: $(cat -A "$work/page.diff")"

# Splash screens where the framework shows one.
for f in flutter/android/app/src/main/res/values-v31/velmora_splash_theme.xml \
         flutter/android/app/src/main/res/drawable-v21/launch_background.xml \
         flutter/ios/Runner/Assets.xcassets/VelmoraSplashBackground.colorset/Contents.json \
         flutter/web/splash/apple-splash-1320x2868.png \
         capacitor/android/app/src/main/res/values-night-v31/velmora_splash_theme.xml \
         capacitor/ios/App/App/Assets.xcassets/VelmoraSplashLogo.imageset/VelmoraSplashLogo@3x.png \
         react-native/ios/RnApp/LaunchScreen.storyboard \
         xcode/App/LaunchScreen.storyboard \
         xcode/App/Assets.xcassets/VelmoraSplashLogo.imageset/VelmoraSplashLogo@2x.png \
         xcode/App/AppIcon.icon/icon.json \
         react-native/android/app/src/main/res/values-v31/velmora_splash_theme.xml; do
  [ -s "$work/$f" ] || check_failed "no splash file $f"
done
if command -v chromium >/dev/null; then
  # The script the page loads comes from Flutter's build: an empty one
  # stands in.
  : >"$work/flutter/web/flutter_bootstrap.js"
  check_startup_images "$work/flutter/web" index.html || check_failed "flutter: the web's startup images in Chromium"
else
  echo "chromium is not installed: the web's startup images are not loaded in a browser"
fi

# What sync writes into the plain Android app's manifest: the two icon
# attributes of <application> and the launcher activity's splash theme, the
# rest as it was; the theme is a child of the app's own.
diff <(git -C "$work/android" show HEAD~1:app/src/main/AndroidManifest.xml) "$work/android/app/src/main/AndroidManifest.xml" >"$work/manifest.diff"
[ "$(grep -c '^[<>]' "$work/manifest.diff")" = 3 ] && [ "$(grep -c '^<' "$work/manifest.diff")" = 0 ] &&
  grep -q '^> *android:roundIcon="@mipmap/ic_launcher_round"' "$work/manifest.diff" &&
  grep -q '^> *android:icon="@mipmap/ic_launcher"' "$work/manifest.diff" &&
  grep -q '^> *android:theme="@style/Theme.Velmora.Splash"' "$work/manifest.diff" ||
  check_failed "android: the manifest edit is not the icons and the splash theme: $(cat "$work/manifest.diff")"
for theme in values values-v31; do
  grep -q '<style name="Theme.Velmora.Splash" parent="@style/Theme.MyApplication"' \
    "$work/android/app/src/main/res/$theme/velmora_splash_theme.xml" || check_failed "android: $theme splash theme's parent"
done

# The adaptive icon's layers from pictures of their own: a background
# picture fills its layer at each density and the adaptive icon names it.
project=$work/layers
cp -r "$data/projects/android" "$project"
cp "$data/window/basn6a08.png" "$project/icon.png"
cp "$data/pngsuite/basn2c08.png" "$project/background.png"
printf '%s\n' '[sources]' 'icon = "icon.png"' '[sources.android-layers]' 'background = "background.png"' \
  'monochrome = "icon.png"' '[targets.android]' >"$project/velmora.toml"
"$cli" sync --project "$project" >/dev/null 2>&1 || check_failed "layers: sync failed"
res=$project/app/src/main/res
for row in mdpi:108 xxxhdpi:432; do
  size=$("$python" -c 'import sys; from PIL import Image; print("%dx%d" % Image.open(sys.argv[1]).size)' \
    "$res/mipmap-${row%%:*}/ic_launcher_background.png" 2>/dev/null)
  [ "$size" = "${row#*:}x${row#*:}" ] || check_failed "layers: ${row%%:*} background layer is '$size'"
done
grep -q '@mipmap/ic_launcher_background' "$res/mipmap-anydpi-v26/ic_launcher.xml" || check_failed "layers: the adaptive icon names no background picture"
check_android_res "$res" || check_failed "layers: aapt refused them"

# An SVG drawing as the web picture: favicon.svg holds it and its dark
# drawing (web-dark), and the page links it; a web-dark beside a picture
# that is no drawing stops the sync before it writes (exit 2).
project=$work/svg
cp -r "$data/projects/flutter" "$project"
rm -r "$project/android" "$project/ios" "$project/macos" "$project/windows"
cp "$data/window/basn6a08.png" "$project/icon.png"
cp "$data/masters/logo.svg" "$project/logo.svg"
sed 's/#[0-9A-Fa-f]\{6\}/#203040/g' "$data/masters/logo.svg" >"$project/logo-dark.svg"
git -C "$project" init -q && commit_all "$project" "the framework's files"
printf '%s\n' '[sources]' 'icon = "icon.png"' 'web-dark = "logo-dark.svg"' '[targets.flutter]' >"$project/velmora.toml"
err=$("$cli" sync --project "$project" 2>&1 >/dev/null); status=$?
[ $status -eq 2 ] && [ "$err" = "velmora-cli: velmora.toml:3: sources.web-dark: favicon.svg is made only from an SVG drawing, and 'icon.png' is none" ] &&
  [ -z "$(git -C "$project" status --porcelain --untracked-files=no)" ] || check_failed "svg: web-dark beside a PNG: $status '$err'"
printf '%s\n' '[sources]' 'icon = "icon.png"' 'web = "logo.svg"' 'web-dark = "logo-dark.svg"' '[targets.flutter]' >"$project/velmora.toml"
"$cli" sync --project "$project" >/dev/null 2>"$work/sync.err" || check_failed "svg: sync failed: $(cat "$work/sync.err")"
xmllint --noout "$project/web/favicon.svg" 2>/dev/null && grep -q 'prefers-color-scheme' "$project/web/favicon.svg" &&
  grep -q '<link rel="icon" type="image/svg+xml" href="favicon.svg">' "$project/web/index.html" ||
  check_failed "svg: web/favicon.svg or its link"

# A stale file: --check lists it and exits 1, --dry-run lists it and exits 0
# writing nothing, sync mends it.
project=$work/electron
rm "$project/build/icons/16x16.png"
out=$("$cli" sync --project "$project" --check 2>/dev/null); status=$?
[ $status -eq 1 ] && [ "$out" = "build/icons/16x16.png: missing" ] || check_failed "--check on a stale project: $status '$out'"
out=$("$cli" sync --project "$project" --dry-run 2>/dev/null); status=$?
[ $status -eq 0 ] && [ "$out" = "build/icons/16x16.png: missing" ] && [ ! -e "$project/build/icons/16x16.png" ] ||
  check_failed "--dry-run on a stale project: $status '$out'"
out=$("$cli" sync --project "$project" 2>/dev/null)
[ "$out" = "build/icons/16x16.png" ] && [ -z "$(git -C "$project" status --porcelain)" ] || check_failed "sync did not mend: '$out'"

# Bad project files: exit 2, the message, nothing written.
# text | message
bad_files=(
  '[sources]\nicon = "icon.png"\n[targets.electron]\npadding = 60\n|velmora-cli: velmora.toml:4: targets.electron.padding: must be a percentage from 0 to under 50'
  '[sources]\nicon = "missing.png"\n[targets.electron]\n|velmora-cli: velmora.toml:2: sources.icon: '"'"'missing.png'"'"' is not a file'
  '[sources]\nicon = "icon.png"\n[targets.electron]\n[splash]\nlogo = "../../etc/x.png"\n|velmora-cli: velmora.toml:5: splash.logo: '"'"'../../etc/x.png'"'"' leaves the project'
  '[sources]\nicon = "icon.png"\ncolour = "red"\n[targets.electron]\n|velmora-cli: velmora.toml:3: sources.colour: unknown key'
)
project=$work/bad
mkdir -p "$project" && cp "$data/window/basn6a08.png" "$project/icon.png"
for row in "${bad_files[@]}"; do
  text=${row%%|*} message=${row#*|}
  printf "$text" >"$project/velmora.toml"
  err=$("$cli" sync --project "$project" 2>&1 >/dev/null); status=$?
  [ $status -eq 2 ] && [ "$err" = "$message" ] || check_failed "bad file: exit $status, '$err' (wanted '$message')"
  [ "$(ls "$project")" = "$(printf 'icon.png\nvelmora.toml')" ] || check_failed "bad file: something was written: $(ls "$project")"
done
rm "$project/velmora.toml"
err=$("$cli" sync --project "$project" 2>&1); status=$?
[ $status -eq 2 ] && [[ $err == *"velmora.toml:0: file: missing in this folder"* ]] || check_failed "sync without a project file: $status '$err'"

# init: never over a file that is there; the picture inside the project.
"$cli" init --project "$work/electron" "$work/electron/icon.png" >/dev/null 2>"$work/init.err"
[ $? -eq 1 ] && grep -q "velmora.toml is already there; init never replaces it" "$work/init.err" || check_failed "init over velmora.toml: $(cat "$work/init.err")"
"$cli" init --project "$work/bad" "$data/window/basn6a08.png" >/dev/null 2>"$work/init.err"
[ $? -eq 2 ] && grep -q "is not inside the project folder" "$work/init.err" || check_failed "init with a picture outside: $(cat "$work/init.err")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
