#!/usr/bin/env bash
# Times velmora-cli against the floor (a minimal libpng + zlib program doing
# the same icon job) on the eight benchmark jobs, single-threaded
# (VELMORA_THREADS=1) and with the default thread count, and prints a table:
# job, floor median, velmora median, ratio, peak memory of each.
#
# Each comparison runs the two commands in turns, pair by pair
# (bench/paired.py), so that the machine's drift during a run weighs on both
# alike; ratios and differences are the medians over the pairs.
#
# Then the start-up job: velmora-cli --version against the floor run with no
# arguments, with the targets: at most 3 ms and 3 MiB over the floor.
#
# Then the packager job: every package velmora-cli writes, from the photo1024
# master with --filter lanczos, timed in the same run against `tauri icon`
# doing its default set (its npm package, installed with npm into the work
# folder, ships the program), with the targets: at most 0.2 x its wall time
# and at most its peak memory.
#
# Then the project job: `velmora-cli sync` of a project with a Tauri and a
# Capacitor target (desktop, Android and iOS icons, the web set, splash
# screens) from the photo1024 master, against the peers' own generators
# writing the same outputs: `tauri icon` and `@capacitor/assets` (`generate
# --android --ios --pwa`), each run on a fresh copy of the project. Targets:
# at most 0.2 x their wall time and at most their peak memory.
#
#   bash bench/run.sh [--runs N] [--jobs "photo1024/osx pal512/iphone ..."] [--no-packager] [--no-project]
#
# --jobs "" runs the packager and project jobs alone.
#
# The optimize job (--optimize-masters "photo1024 pal512 ..." to choose the
# masters, --no-optimize to leave it out): every package from each bench
# master with --optimize, against the default files run through `zopflipng
# -m` (Debian: zopfli) and `optipng -o2`, each file on its own. The peers'
# runs go through bench/reference.py, which keeps each file's output size
# and run time in the work folder under the file's content hash and the
# tool program's hash: a later run with the same files and programs reads
# them instead of paying zopflipng's minutes again, and prints when they
# were measured and under what load. A peer's wall time is that of one
# timed run of all its files, each on its own, as many at a time as there
# are cores; velmora's is the median of 3 runs, with its default threads.
# Targets, on every master: the package PNG files' bytes at most
# zopflipng's, wall time at most 0.2 x zopflipng's, and every file's pixels
# those of the default file (ImageMagick's `compare -metric AE` 0).
#
# The floor and the master pictures are built from the shared bench folder
# beside the repository (../shared/bench), or from VELMORA_BENCH_SOURCE.
# Everything is built and written in a work folder outside the repository:
# VELMORA_BENCH_DIR, else a new temporary folder (kept, its name printed).
# velmora-cli is built there too unless VELMORA_CLI names one.
# Needs gcc, cmake, ninja, python3, libpng-dev, zlib1g-dev and GNU time
# (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source_dir=${VELMORA_BENCH_SOURCE:-$root/../shared/bench}
runs=5
packager=yes
project=yes
optimize=yes
optimize_masters="photo1024 logo1024 photo4096 pal512"
jobs="photo1024/osx photo1024/iphone logo1024/osx logo1024/iphone photo4096/osx photo4096/iphone pal512/osx pal512/iphone"
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-packager) packager=no; shift ;;
    --no-project) project=no; shift ;;
    --no-optimize) optimize=no; shift ;;
    --optimize-masters) optimize_masters=$2; shift 2 ;;
    *) echo "usage: bench/run.sh [--runs N] [--jobs \"PICTURE/PRESET ...\"] [--no-packager] [--no-project]" >&2; exit 2 ;;
  esac
done
for tool in gcc python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done
[ -f "$source_dir/floor.c" ] || { echo "bench: no floor.c in $source_dir" >&2; exit 1; }

work=${VELMORA_BENCH_DIR:-$(mktemp -d -t velmora-bench.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
case "$work/" in "$root"/*) echo "bench: the work folder must lie outside the repository" >&2; exit 1 ;; esac
echo "work folder: $work"

# The floor, the input generator and the masters.
gcc -O2 -o "$work/floor" "$source_dir/floor.c" -lpng -lz -lpthread
gcc -O2 -o "$work/gen_inputs" "$source_dir/gen_inputs.c" -lz
for master in "photo 1024 photo1024" "photo 4096 photo4096" "logo 1024 logo1024" "palette 512 pal512"; do
  set -- $master
  [ -f "$work/$3.png" ] || "$work/gen_inputs" "$1" "$2" "$work/$3.png"
done

# velmora-cli, as a release build of the core.
cli=${VELMORA_CLI:-}
if [ -z "$cli" ]; then
  cmake -S "$root" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF -DVELMORA_TESTS=OFF >/dev/null
  cmake --build "$work/build" --target velmora-cli -j2 >/dev/null
  cli=$work/build/cli/velmora-cli
fi

sizes_of() {
  case $1 in
    osx) echo "16 32 128 256 512 1024" ;;
    iphone) echo "29 40 57 58 60 80 87 114 120 180" ;;
  esac
}

paired() { python3 "$root/bench/paired.py" "$@"; }

# The line of a job against a peer: JSON PEER_KIB VELMORA_KIB PEER_FILES
# VELMORA_FILES JOB PEER_NAME. Targets: at most 0.2 x the peer's wall time
# (the pairs' median), at most its peak memory.
peer_report() {
  python3 - "$@" <<'PY'
import json, sys

path, peer_kib, velmora_kib, peer_files, velmora_files, job, peer_name = sys.argv[1:8]
result = json.load(open(path))
peer, velmora = result["a"]["median"], result["b"]["median"]
peer_mib, velmora_mib = int(peer_kib) / 1024, int(velmora_kib) / 1024
ratio = result["pair_ratio_median"]
met = ratio <= 0.2 and velmora_mib <= peer_mib
print(f"{'job':<22} {peer_name + ' ms':>9} {'velmora ms':>11} {'ratio':>6} {peer_name + ' MiB':>10} {'velmora MiB':>12} "
      f"{'files':>11}  target")
print(f"{job:<22} {peer * 1000:9.1f} {velmora * 1000:11.1f} {ratio:6.2f} {peer_mib:10.1f} "
      f"{velmora_mib:12.1f} {peer_files + ' / ' + velmora_files:>11}  <= 0.20 x, <= its memory "
      f"{'met' if met else 'MISSED'}")
PY
}

# Peak resident memory of one run, in KiB.
# (GNU time writes a line before it when the command exits non-zero.)
peak_kib() { /usr/bin/time -f "%M" -o "$work/peak.txt" "$@" >/dev/null 2>&1; tail -n1 "$work/peak.txt"; }

results=$work/results.tsv
: >"$results"
for job in $jobs; do
  picture=${job%/*}
  preset=${job#*/}
  sizes=$(sizes_of "$preset")
  for mode in single default; do
    out_floor=$work/out/$picture-$preset-$mode-floor
    out_velmora=$work/out/$picture-$preset-$mode-velmora
    rm -rf "$out_floor" "$out_velmora"
    mkdir -p "$out_floor" "$out_velmora"
    if [ "$mode" = single ]; then export VELMORA_THREADS=1; else unset VELMORA_THREADS; fi
    floor_cmd="$work/floor $work/$picture.png $out_floor $sizes"
    velmora_cmd="$cli --preset $preset --out $out_velmora $work/$picture.png"
    json=$work/$picture-$preset-$mode.json
    paired --runs "$runs" "$json" -- $floor_cmd -- $velmora_cmd
    floor_peak=$(peak_kib $floor_cmd)
    velmora_peak=$(peak_kib $velmora_cmd)
    same=identical
    for n in $sizes; do
      cmp -s "$out_floor/${n}x$n.png" "$out_velmora/${n}x$n.png" || same=DIFFERENT
    done
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$job" "$mode" "$json" "$floor_peak" "$velmora_peak" "$same" >>"$results"
  done
done
unset VELMORA_THREADS

[ ! -s "$results" ] || python3 - "$results" <<'PY'
import json, sys

# Targets (over the pairs' medians): single-threaded at most 1.05 x the
# floor or the floor + 3 ms;
# by default at most 0.85 x on photo1024/osx and 0.75 x on photo4096/iphone;
# peak memory at most the floor's + 10 MiB.
default_targets = {"photo1024/osx": 0.85, "photo4096/iphone": 0.75}
print(f"{'job':<18} {'threads':<8} {'floor ms':>9} {'velmora ms':>11} {'ratio':>6} {'floor MiB':>10} "
      f"{'velmora MiB':>12}  {'files':<9} target")
all_met = True
for line in open(sys.argv[1]):
    job, mode, path, floor_peak, velmora_peak, same = line.rstrip("\n").split("\t")
    result = json.load(open(path))
    floor, velmora = result["a"]["median"], result["b"]["median"]
    ratio, difference = result["pair_ratio_median"], result["pair_difference_median"]
    floor_mib, velmora_mib = int(floor_peak) / 1024, int(velmora_peak) / 1024
    if mode == "single":
        met, goal = ratio <= 1.05 or difference <= 0.003, "<= 1.05 x or + 3 ms"
    elif job in default_targets:
        met, goal = ratio <= default_targets[job], f"<= {default_targets[job]:.2f} x"
    else:
        met, goal = True, "-"
    mem_met = velmora_mib <= floor_mib + 10
    met = met and mem_met and same == "identical"
    all_met = all_met and met
    print(f"{job:<18} {mode:<8} {floor * 1000:9.1f} {velmora * 1000:11.1f} {ratio:6.2f} {floor_mib:10.1f} "
          f"{velmora_mib:12.1f}  {same:<9} {goal}{'' if mem_met else ', memory over'} {'met' if met else 'MISSED'}")
print("every target met" if all_met else "some targets missed")
PY

# The start-up job: `velmora-cli --version` against the floor run with no
# arguments (it prints its usage and exits 2), 20 times the runs' pairs, as
# each takes a few milliseconds.
# Targets: at most the floor + 3 ms, and at most the floor's peak + 3 MiB.
json=$work/startup.json
paired --runs $((runs * 20)) --warmup 5 --any-status "$json" -- "$work/floor" -- "$cli" --version
floor_peak=$(peak_kib "$work/floor")
velmora_peak=$(peak_kib "$cli" --version)
echo
python3 - "$json" "$floor_peak" "$velmora_peak" <<'PY'
import json, sys

result = json.load(open(sys.argv[1]))
floor, velmora = result["a"]["median"], result["b"]["median"]
floor_mib, velmora_mib = int(sys.argv[2]) / 1024, int(sys.argv[3]) / 1024
met = result["pair_difference_median"] <= 0.003 and velmora_mib <= floor_mib + 3
print(f"{'start-up job':<27} {'floor ms':>9} {'velmora ms':>11} {'floor MiB':>10} {'velmora MiB':>12}  target")
print(f"{'velmora-cli --version':<27} {floor * 1000:9.1f} {velmora * 1000:11.1f} {floor_mib:10.1f} {velmora_mib:12.1f}  "
      f"<= floor + 3 ms, <= floor + 3 MiB {'met' if met else 'MISSED'}")
PY

# The peers' programs, from npm into the work folder.
if [ "$packager" = yes ] || [ "$project" = yes ]; then
  command -v npm >/dev/null || { echo "bench: npm is missing (Debian: npm); no packager or project job" >&2; exit 1; }
  tauri=$work/node_modules/.bin/tauri
  capacitor_assets=$work/node_modules/.bin/capacitor-assets
  [ -x "$tauri" ] || (cd "$work" && npm install --no-audit --no-fund --silent @tauri-apps/cli >/dev/null)
  [ "$project" = no ] || [ -x "$capacitor_assets" ] ||
    (cd "$work" && npm install --no-audit --no-fund --silent @capacitor/assets >/dev/null)
fi

# The packager job against `tauri icon`.
if [ "$packager" = yes ]; then
# Every package this velmora-cli offers: the options its --help lists.
help=$("$cli" --help)
out_pack=$work/out/packages-velmora
packages="--ico $out_pack/app.ico --icns $out_pack/app.icns --android $out_pack/android --ios $out_pack/ios --ios-legacy"
for extra in web msix; do
  case $help in *"--$extra "*) packages="$packages --$extra $out_pack/$extra" ;; esac
done
case $help in *"--linux "*) packages="$packages --linux $out_pack/linux --name app" ;; esac
rm -rf "$out_pack" "$work/out/packages-tauri"
mkdir -p "$out_pack"
velmora_cmd="$cli --quiet --filter lanczos $packages $work/photo1024.png"
tauri_cmd="$tauri icon $work/photo1024.png -o $work/out/packages-tauri"
json=$work/packages.json
paired --runs "$runs" "$json" -- $tauri_cmd -- $velmora_cmd
tauri_peak=$(peak_kib $tauri_cmd)
velmora_peak=$(peak_kib $velmora_cmd)
velmora_files=$(find "$out_pack" -type f | wc -l)
tauri_files=$(find "$work/out/packages-tauri" -type f | wc -l)

echo
echo "packager job: $velmora_cmd"
echo "against:      $tauri_cmd ($("$tauri" --version))"
peer_report "$json" "$tauri_peak" "$velmora_peak" "$tauri_files" "$velmora_files" photo1024/packages tauri
fi

# The optimize job.
if [ "$optimize" = yes ]; then
for tool in zopflipng optipng compare; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (Debian: zopfli, optipng, imagemagick)" >&2; exit 1; }
done
help=$("$cli" --help)
# Every package the program offers (the options its --help lists), into $1.
every_package() {
  local options="--ico $1/app.ico --icns $1/app.icns --android $1/android --ios $1/ios --ios-legacy" extra
  for extra in web msix; do
    case $help in *"--$extra "*) options="$options --$extra $1/$extra" ;; esac
  done
  case $help in *"--linux "*) options="$options --linux $1/linux --name app" ;; esac
  echo "$options"
}
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
png_bytes() { find "$1" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }
# The peers through bench/reference.py: each file once per tool program, its
# figures kept in $work/reference for later runs (see there).
reference() { python3 "$root/bench/reference.py" --cache "$work/reference" --jobs "$(nproc)" --out "$2" "$1" "$3"; }
# A peer's total bytes and wall milliseconds from its summary.
peer_figure() { python3 -c "import json, sys; r = json.load(open(sys.argv[1])); print(r['bytes'], round(r['wall_seconds'] * 1000))" "$1"; }
echo
echo "optimize job: every package with --optimize (the median of 3 runs), against the default files through"
echo "zopflipng -m and optipng -o2, each file on its own, their wall time that of one run $(nproc) at a time"
printf '%-10s %6s %12s %12s %9s %12s %10s %12s %9s %s\n' master files default velmora ms zopflipng ms optipng ms \
  pixels >"$work/optimize.txt"
totals=(0 0 0 0 0 0 0)
: >"$work/optimize-references.txt"
for master in $optimize_masters; do
  base=$work/out/optimize-$master
  rm -rf "$base" && mkdir -p "$base"
  "$cli" --quiet $(every_package "$base/default") "$work/$master.png"
  times=()
  for run in 1 2 3; do
    rm -rf "$base/velmora"
    start=$(milliseconds)
    "$cli" --quiet --optimize $(every_package "$base/velmora") "$work/$master.png"
    times+=($(($(milliseconds) - start)))
  done
  velmora_ms=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
  echo "velmora on $master: ${times[*]} ms; load then (1, 5, 15 min) $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" \
    >>"$work/optimize-references.txt"
  for peer in zopflipng optipng; do
    reference "$peer" "$work/reference-$master-$peer.json" "$base/default" >>"$work/optimize-references.txt"
  done
  read -r zopfli_bytes zopfli_ms < <(peer_figure "$work/reference-$master-zopflipng.json")
  read -r optipng_bytes optipng_ms < <(peer_figure "$work/reference-$master-optipng.json")
  # Every file's pixels against the default file's.
  pixels=identical
  while IFS= read -r file; do
    ae=$(compare -metric AE "$base/default/$file" "$base/velmora/$file" null: 2>&1 || true)
    [ "$ae" = 0 ] || { pixels="DIFFERENT ($file: $ae)"; break; }
  done < <(cd "$base/default" && find . -name '*.png')
  row=("$(find "$base/default" -name '*.png' | wc -l)" "$(png_bytes "$base/default")" "$(png_bytes "$base/velmora")"
       "$velmora_ms" "$zopfli_bytes" "$zopfli_ms" "$optipng_bytes" "$optipng_ms")
  printf '%-10s %6s %12s %12s %9s %12s %10s %12s %9s %s\n' "$master" "${row[@]}" "$pixels" >>"$work/optimize.txt"
  for i in 1 2 3 4 5 6 7; do totals[i-1]=$((totals[i-1] + row[i])); done
  [ "$pixels" = identical ] || optimize_pixels=DIFFERENT
  # Each master on its own: bytes at most zopflipng's, time at most a fifth.
  [ "${row[2]}" -le "$zopfli_bytes" ] && [ $((row[3] * 5)) -le "$zopfli_ms" ] || optimize_missed="${optimize_missed:-} $master"
done
printf '%-10s %6s %12s %12s %9s %12s %10s %12s %9s %s\n' total "" "${totals[@]}" "${optimize_pixels:-identical}" \
  >>"$work/optimize.txt"
cat "$work/optimize-references.txt"
cat "$work/optimize.txt"
met=MISSED
[ -z "${optimize_missed:-}" ] && [ -z "${optimize_pixels:-}" ] && met=met
echo "target, on every master: bytes <= zopflipng's, time <= 0.2 x zopflipng's, pixels identical: $met${optimize_missed:+ (missed:$optimize_missed)}"
fi

# The project job: velmora-cli sync against tauri icon and @capacitor/assets.
[ "$project" = yes ] || exit 0
template=$work/project-template
rm -rf "$template"
mkdir -p "$template/assets" "$template/public"
cp -r "$root/tests/data/projects/capacitor/." "$template/"
cp -r "$root/tests/data/projects/tauri/src-tauri" "$template/"
printf '{"name": "bench", "short_name": "bench", "icons": []}\n' >"$template/public/manifest.json"
for name in icon-only splash splash-dark; do cp "$work/photo1024.png" "$template/assets/$name.png"; done
printf '%s\n' '[sources]' 'icon = "assets/icon-only.png"' '[splash]' 'logo = "assets/icon-only.png"' \
  '[options]' 'filter = "lanczos"' '[targets.tauri]' '[targets.capacitor]' 'splash = true' >"$template/velmora.toml"
cat >"$work/peers-sync.sh" <<PEERS
#!/bin/sh
set -e
rm -rf "$work/out/project-peers" && cp -r "$template" "$work/out/project-peers"
"$tauri" icon "$work/out/project-peers/assets/icon-only.png" -o "$work/out/project-peers/src-tauri/icons" >/dev/null
cd "$work/out/project-peers" && "$capacitor_assets" generate --android --ios --pwa >/dev/null
PEERS
cat >"$work/velmora-sync.sh" <<VELMORA
#!/bin/sh
set -e
rm -rf "$work/out/project-velmora" && cp -r "$template" "$work/out/project-velmora"
"$cli" sync --quiet --project "$work/out/project-velmora"
VELMORA
json=$work/project.json
paired --runs "$runs" "$json" -- sh "$work/peers-sync.sh" -- sh "$work/velmora-sync.sh"
peers_peak=$(peak_kib sh "$work/peers-sync.sh")
velmora_peak=$(peak_kib sh "$work/velmora-sync.sh")
peers_files=$(cd "$work/out/project-peers" && find . -type f -newer "$template/velmora.toml" | wc -l)
velmora_files=$(cd "$work/out/project-velmora" && find . -type f -newer "$template/velmora.toml" | wc -l)
echo
echo "project job: velmora-cli sync (tauri, capacitor with splash screens) of a fresh copy"
echo "against:     tauri icon ($("$tauri" --version)), then capacitor-assets generate --android --ios --pwa"
peer_report "$json" "$peers_peak" "$velmora_peak" "$peers_files" "$velmora_files" photo1024/project peers
