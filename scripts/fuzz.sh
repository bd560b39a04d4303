#!/usr/bin/env bash
# Runs the libFuzzer targets, one after another, each for a given number of
# seconds, and fails when any of them finds a crash, a sanitizer report, a
# leak, a timeout (10 s per input unless FUZZ_TIMEOUT says otherwise) or an
# out-of-memory (2 GiB). An input that timed out is run again alone; a
# timeout that does not repeat there came from the machine's load and is set
# aside (artifacts/<target>/load-timeouts/) while the run goes on.
#
#   scripts/fuzz.sh [-s SECONDS] [TARGET...]
#
# SECONDS defaults to 60 per target; TARGET is the name of a picture kind (a
# row of the registry, graphics/kinds.cpp), whole_path, project_file (the
# velmora.toml reader, seeded from the .toml files in tests/data), pbxproj
# (the project.pbxproj reader and the Xcode app target's edits, seeded from
# the project.pbxproj files in tests/data) or
# svg_favicon (the favicon's light and dark drawings combined, seeded from
# pairs of the .svg files in tests/data) or html_head (sync's edit of an app's
# index.html, seeded from the .html files in tests/data) or zopfli_part (the
# optimizer's deflate against zopfli's, seeded from the small .bmp files in
# tests/data; where the build has the optimizer) (default: all).
# Builds the targets first with clang in $FUZZ_BUILD_DIR (default
# build-fuzz), and with them kind_list, which prints the registry: the kinds,
# the extensions of their sample files and the byte that selects each in
# whole_path's inputs come from there (a kind the window chooses by no
# extension, such as WebP, lists the extensions its files carry). Each target's corpus grows in $FUZZ_BUILD_DIR/corpus/<target>
# from run to run; it is seeded from the files in tests/data with the kind's
# extensions and the files in tests/data/regressions/<target> (not those of
# its open/ subfolder: faults not mended yet).
# Findings are written to $FUZZ_BUILD_DIR/artifacts/<target>/ and each run's
# output to $FUZZ_BUILD_DIR/logs/<target>.log. Reproduce a finding with
#   $FUZZ_BUILD_DIR/fuzz/fuzz_<target> FILE
# Environment: FUZZ_JOBS (build jobs, default: number of cores), FUZZ_NICE
# (niceness of the fuzz runs, default 10), FUZZ_TIMEOUT (seconds one input
# may take, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
while getopts "s:h" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    h) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: SECONDS must be a positive whole number, not '$seconds'" >&2
  exit 2
fi

build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
niceness=${FUZZ_NICE:-10}
timeout=${FUZZ_TIMEOUT:-10}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF -DVELMORA_TESTS=OFF
fi

# The registry of picture kinds, one kind a line: name, the byte that selects
# it in whole_path's inputs, the extensions of its sample files.
cmake --build "$build" -j "$jobs" --target kind_list
declare -A kind_byte kind_extensions
kinds=()
while read -r name byte extensions; do
  kinds+=("$name")
  kind_byte[$name]=$byte
  kind_extensions[$name]=$extensions
done < <("$build/fuzz/kind_list")
[ ${#kinds[@]} -gt 0 ] || { echo "fuzz.sh: kind_list printed no picture kinds" >&2; exit 2; }

all=("${kinds[@]}" whole_path project_file pbxproj svg_favicon html_head)
# The optimizer's deflate, where the build has it.
[ -n "$(cmake -L -N "$build" 2>/dev/null | grep '^VELMORA_OPTIMIZE:BOOL=ON')" ] && all+=(zopfli_part)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz.sh: unknown target '$t' (known: ${all[*]})" >&2; exit 2; }
done

cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Sample files of a kind: the files in tests/data with one of its extensions
# (in any letter case, as the load rules match them), and its regression
# files.
seed_files() {
  local ext names=()
  for ext in ${kind_extensions[$1]}; do names+=(-o -iname "*.$ext"); done
  find tests/data -path tests/data/regressions -prune -o -type f \( "${names[@]:1}" \) -print | sort
  if [ -d "tests/data/regressions/$1" ]; then
    find "tests/data/regressions/$1" -maxdepth 1 -type f ! -name '*.md'
  fi
}

# The files of tests/data whose names match the pattern, and the target's
# regression files, into the seed folder.
copy_named_seeds() {
  local dir=$1 pattern=$2 target=$3 f i=0
  while IFS= read -r f; do
    cp "$f" "$dir/$i-$(basename "$f")"
    i=$((i + 1))
  done < <(find tests/data -name "$pattern" -type f | sort; find "tests/data/regressions/$target" -maxdepth 1 -type f ! -name '*.md' 2>/dev/null)
}

make_seeds() {
  local target=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$target" = project_file ]; then
    copy_named_seeds "$dir" '*.toml' project_file
  elif [ "$target" = html_head ]; then
    copy_named_seeds "$dir" '*.html' html_head
  elif [ "$target" = pbxproj ]; then
    copy_named_seeds "$dir" '*.pbxproj' pbxproj
  elif [ "$target" = zopfli_part ]; then
    # The raw rows of the small BMP files (4 KiB at most): the optimizer's
    # kind of data, small enough that a run sees more than its seeds.
    local f i=0
    while IFS= read -r f; do
      cp "$f" "$dir/$i-$(basename "$f")"
      i=$((i + 1))
    done < <(find tests/data -name '*.bmp' -size -5k -type f | sort
             find tests/data/regressions/zopfli_part -maxdepth 1 -type f ! -name '*.md' 2>/dev/null)
  elif [ "$target" = svg_favicon ]; then
    # Pairs of the SVG drawings in tests/data: light, a NUL byte, dark.
    local light dark i=0
    while IFS= read -r light; do
      while IFS= read -r dark; do
        { cat "$light"; printf '\0'; cat "$dark"; } > "$dir/$i"
        i=$((i + 1))
      done < <(find tests/data -name '*.svg' -type f | sort)
    done < <(find tests/data -name '*.svg' -type f | sort)
  elif [ "$target" = whole_path ]; then
    local kind f i=0
    for kind in "${kinds[@]}"; do
      while IFS= read -r f; do
        { printf "\\$(printf '%03o' "${kind_byte[$kind]}")"; cat "$f"; } > "$dir/$kind-$i"
        i=$((i + 1))
      done < <(seed_files "$kind")
    done
    if [ -d tests/data/regressions/whole_path ]; then
      find tests/data/regressions/whole_path -maxdepth 1 -type f ! -name '*.md' -exec cp {} "$dir/" \;
    fi
  else
    local f i=0
    while IFS= read -r f; do
      cp "$f" "$dir/$i-$(basename "$f")"
      i=$((i + 1))
    done < <(seed_files "$target")
  fi
}

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1

# Runs one target for the given seconds; returns libFuzzer's exit status.
fuzz_once() {
  local t=$1 secs=$2 log=$3
  set +e
  nice -n "$niceness" "$build/fuzz/fuzz_$t" \
    -max_total_time="$secs" -rss_limit_mb=2048 -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${dict[@]}" "$corpus" "$seeds" >> "$log" 2>&1
  local rc=$?
  set -e
  return $rc
}

failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t" seeds="$build/seeds/$t" artifacts="$build/artifacts/$t"
  log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  : > "$log"
  make_seeds "$t" "$seeds"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  echo "== fuzz_$t: $seconds s, corpus $corpus"
  started=$(date +%s)
  runs=0 rc=0 load_timeouts=0
  while :; do
    left=$(( seconds - ($(date +%s) - started) ))
    [ "$left" -gt 0 ] || break
    rc=0
    fuzz_once "$t" "$left" "$log" || rc=$?
    runs=$(( runs + $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || echo 0) ))
    [ $rc -eq 70 ] || break
    # A timeout on a shared machine may come from the load, not the input:
    # the input is run again alone, and only a timeout that repeats there is
    # a finding. One that does not is set aside and the run goes on.
    unit=$(grep -o 'Test unit written to .*' "$log" | tail -n 1 | sed 's/Test unit written to //')
    [ -n "$unit" ] && [ -f "$unit" ] || break
    again=0
    nice -n "$niceness" "$build/fuzz/fuzz_$t" -timeout="$timeout" -rss_limit_mb=2048 "$unit" >> "$log" 2>&1 || again=$?
    [ $again -eq 0 ] || break
    mkdir -p "$artifacts/load-timeouts"
    mv "$unit" "$artifacts/load-timeouts/"
    echo "   a timeout under load did not repeat alone: $artifacts/load-timeouts/$(basename "$unit")"
    load_timeouts=$(( load_timeouts + 1 ))
    rc=0
  done
  elapsed=$(( $(date +%s) - started ))
  findings=$(find "$artifacts" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) -newer "$seeds" | wc -l)
  if [ $rc -ne 0 ] || [ "$findings" -ne 0 ]; then
    echo "!! fuzz_$t failed after $elapsed s (exit $rc, $findings new finding(s) in $artifacts); the end of $log:"
    grep -E '^==[0-9]+==ERROR|^SUMMARY|ERROR: libFuzzer|Test unit written|runtime error' "$log" | tail -n 20 || true
    tail -n 30 "$log"
    failed+=("$t")
  else
    echo "   fuzz_$t ran $elapsed s, $runs inputs, corpus $(find "$corpus" -type f | wc -l) files: no finding" \
      "($load_timeouts timeout(s) under load that did not repeat alone)"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
