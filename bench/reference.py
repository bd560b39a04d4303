#!/usr/bin/env python3
"""Runs a reference PNG optimizer over every PNG file of a folder, once.

  reference.py --cache DIR --jobs N --out JSON TOOL FOLDER

TOOL is zopflipng (run as `zopflipng -m -y IN OUT`) or optipng (`optipng
-quiet -o2`). Each file is run on its own, N at a time (the largest first,
each to the first worker free), and the wall time of the whole run is timed
from the first start to the last end. What one run finds (every output's
bytes, each file's seconds, the run's wall seconds, when it ran, the load
average before it and the highest seen during it, the core count, and how
many cores other processes kept busy on average during it: the machine's
busy time less the tool's) is kept
in the cache folder under the tool's program's SHA-256 and options, N and
the SHA-256 of every input, so that a later bench of the same files with
the same program and N reads the figures instead of paying minutes of
zopflipng again. The output files are kept beside them, under their input's
SHA-256, for comparing file by file.

Writes to JSON, and prints: the files, their total bytes before and after,
the run's wall time and the sum of its files' seconds, the files the tool
failed on (counted at their own size, as the tool leaves them), whether the
figures came from the cache, when they were measured, and the load.
"""
import argparse
import concurrent.futures
import datetime
import hashlib
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TOOLS = {
    "zopflipng": (["-m", "-y"], lambda options, src, dst: ["zopflipng", *options, src, dst]),
    "optipng": (["-quiet", "-o2"], lambda options, src, dst: ["optipng", *options, "-out", dst, src]),
}


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def busy_seconds():
    """The processor seconds every core has spent busy since boot (/proc/stat)."""
    with open("/proc/stat") as f:
        fields = [int(v) for v in f.readline().split()[1:]]
    idle = fields[3] + fields[4]  # idle and iowait
    return (sum(fields[:8]) - idle) / os.sysconf("SC_CLK_TCK")


def children_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cache", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--out", required=True)
    parser.add_argument("tool", choices=sorted(TOOLS))
    parser.add_argument("folder")
    args = parser.parse_args()

    options, command = TOOLS[args.tool]
    program = shutil.which(args.tool)
    if program is None:
        sys.exit(f"reference: {args.tool} is missing")
    tool_key = hashlib.sha256((sha256_of(os.path.realpath(program)) + " " + " ".join(options)).encode()).hexdigest()[:16]
    cache = os.path.join(args.cache, f"{args.tool}-{tool_key}")
    os.makedirs(cache, exist_ok=True)

    files = []
    for top, _, names in os.walk(args.folder):
        files += [os.path.join(top, n) for n in sorted(names) if n.endswith(".png")]
    files.sort()
    keys = {path: sha256_of(path) for path in files}
    run_key = hashlib.sha256(" ".join([str(args.jobs), *sorted(keys.values())]).encode()).hexdigest()
    entry = os.path.join(cache, f"run-{run_key}.json")

    def run(path):
        with tempfile.TemporaryDirectory() as scratch:
            src, dst = os.path.join(scratch, "in.png"), os.path.join(scratch, "out.png")
            shutil.copyfile(path, src)
            start = time.monotonic()
            status = subprocess.run(command(options, src, dst), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            seconds = time.monotonic() - start
            # A file the tool fails on (or, for optipng, cannot make
            # smaller) stays as it was, as when it rewrites files in place.
            if status != 0 or not os.path.exists(dst):
                shutil.copyfile(src, dst)
            shutil.copyfile(dst, os.path.join(cache, keys[path] + ".png"))
            return {"bytes": os.path.getsize(dst), "seconds": seconds, "failed": status != 0}

    if os.path.exists(entry):
        with open(entry) as f:
            record = json.load(f)
        cached = True
    else:
        # The load average (1 minute) every second while the run goes on.
        loads, done = [], threading.Event()

        def watch():
            while not done.wait(1.0):
                loads.append(os.getloadavg()[0])

        load_before = os.getloadavg()[0]
        busy_before, children_before = busy_seconds(), children_seconds()
        measured = datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds")
        watcher = threading.Thread(target=watch)
        watcher.start()
        start = time.monotonic()
        # The largest first, so that the last to finish is a short one.
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            order = sorted(files, key=os.path.getsize, reverse=True)
            results = dict(zip(order, pool.map(run, order)))
        wall = time.monotonic() - start
        others = (busy_seconds() - busy_before - (children_seconds() - children_before)) / wall
        done.set()
        watcher.join()
        record = {
            "measured": measured,
            "wall_seconds": wall,
            "jobs": args.jobs,
            "cores": os.cpu_count(),
            "load_before": load_before,
            "load_max": max(loads, default=load_before),
            "others_cores": max(0.0, others),
            "files": {keys[p]: results[p] for p in files},
        }
        with open(entry + ".part", "w") as f:
            json.dump(record, f)
        os.replace(entry + ".part", entry)
        cached = False

    per_file = [record["files"][keys[p]] for p in files]
    summary = {
        "tool": args.tool,
        "options": options,
        "files": len(files),
        "bytes_in": sum(os.path.getsize(p) for p in files),
        "bytes": sum(r["bytes"] for r in per_file),
        "seconds_sum": sum(r["seconds"] for r in per_file),
        "wall_seconds": record["wall_seconds"],
        "jobs": record["jobs"],
        "cached": cached,
        "failed": sum(r["failed"] for r in per_file),
        "measured": record["measured"],
        "load_before": record["load_before"],
        "load_max": record["load_max"],
        "cores": record["cores"],
        "others_cores": record.get("others_cores", 0.0),
        "outputs": {os.path.relpath(p, args.folder): os.path.join(cache, keys[p] + ".png") for p in files},
    }
    with open(args.out, "w") as f:
        json.dump(summary, f, indent=1)
    print(f"{args.tool}: {summary['files']} files, {summary['bytes_in']} -> {summary['bytes']} bytes, "
          f"{summary['wall_seconds']:.1f} s wall, {summary['jobs']} at a time ({summary['seconds_sum']:.1f} s of runs), "
          f"{summary['failed']} failed (left as they were); "
          f"{'from the cache, ' if cached else ''}measured {summary['measured']}, "
          f"load {summary['load_before']:.1f} before, at most {summary['load_max']:.1f} during, on {summary['cores']} cores, "
          f"other processes busy on {summary['others_cores']:.1f} cores on average during it")


if __name__ == "__main__":
    main()
