#!/usr/bin/env python3
"""Times two commands pair by pair and writes what bench/run.sh reports.

    paired.py --runs N [--warmup W] [--any-status] OUT.json -- A... -- B...

Runs A and B one after the other N times (after W warm-up pairs), in turns:
A then B, then B then A, so that a machine getting slower or faster during
the run weighs on both alike, and neither always runs on the caches the
other left. Each run's wall time is measured from its start to its end. A
command that exits non-zero fails the run unless --any-status. (Peak memory
is not measured here: a child of this interpreter is charged the
interpreter's own pages at exec, so bench/run.sh reads it with GNU time.)

OUT.json holds, for "a" and "b": every wall time in seconds and their
median; and for the pairs: the median of B/A and the median of B - A
(seconds).
"""
import json
import statistics
import subprocess
import sys
import time


def run_once(command, any_status):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    status = child.wait()
    seconds = time.perf_counter() - start
    if status != 0 and not any_status:
        sys.exit(f"paired.py: {' '.join(command)} exited with {status}")
    return seconds


def main(argv):
    runs, warmup, any_status = 5, 1, False
    while argv and argv[0].startswith("--") and argv[0] != "--":
        option = argv.pop(0)
        if option == "--runs":
            runs = int(argv.pop(0))
        elif option == "--warmup":
            warmup = int(argv.pop(0))
        elif option == "--any-status":
            any_status = True
        else:
            sys.exit(f"paired.py: unknown option {option}")
    if len(argv) < 4 or argv[1] != "--" or "--" not in argv[2:]:
        sys.exit(__doc__)
    out = argv[0]
    split = argv.index("--", 2)
    commands = {"a": argv[2:split], "b": argv[split + 1:]}
    if runs < 1 or not commands["a"] or not commands["b"]:
        sys.exit(__doc__)

    for _ in range(warmup):
        for key in "ab":
            run_once(commands[key], any_status)
    times = {"a": [], "b": []}
    for i in range(runs):
        for key in ("ab" if i % 2 == 0 else "ba"):
            times[key].append(run_once(commands[key], any_status))

    pairs = list(zip(times["a"], times["b"]))
    result = {key: {"command": commands[key], "times": times[key], "median": statistics.median(times[key])}
              for key in "ab"}
    result["pair_ratio_median"] = statistics.median(b / a for a, b in pairs)
    result["pair_difference_median"] = statistics.median(b - a for a, b in pairs)
    with open(out, "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1:])
