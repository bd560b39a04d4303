#!/usr/bin/env python3
"""Runs a reference PNG optimizer over every PNG file of a folder, once.

  reference.py --cache DIR --jobs N --out JSON TOOL FOLDER

TOOL is zopflipng (run as `zopflipng -m -y IN OUT`) or optipng (`optipng
-quiet -o2`). Each file is run on its own, N at a time. What one run finds
(the output's bytes, the run's wall seconds, when it ran, the machine's load
average and core count then) is kept in the cache folder under the input's
SHA-256, the tool's program's SHA-256 and its options, so that a later bench
of the same files with the same program reads the figures instead of paying
hours of zopflipng again. The output files are kept beside them.

Writes to JSON, and prints: the files, their total bytes before and after,
the sum of the runs' seconds, the files the tool failed on (counted at
their own size, as the tool leaves them), the wall time the runs would take N at a time
in the folder's order (each file to the first worker free, as xargs -P N
schedules them), how many came from the cache, when the figures were
measured (first and last), and the load averages seen then.
"""
import argparse
import concurrent.futures
import datetime
import hashlib
import heapq
import json
import os
import shutil
import subprocess
import sys
import tempfile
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

    def run(path):
        key = sha256_of(path)
        entry = os.path.join(cache, key + ".json")
        if os.path.exists(entry):
            with open(entry) as f:
                result = json.load(f)
            result["cached"] = True
            return path, os.path.getsize(path), result
        with tempfile.TemporaryDirectory() as scratch:
            src, dst = os.path.join(scratch, "in.png"), os.path.join(scratch, "out.png")
            shutil.copyfile(path, src)
            load = os.getloadavg()[0]
            measured = datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds")
            start = time.monotonic()
            status = subprocess.run(command(options, src, dst), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            seconds = time.monotonic() - start
            # A file the tool fails on (or, for optipng, cannot make
            # smaller) stays as it was, as when it rewrites files in place.
            if status != 0 or not os.path.exists(dst):
                shutil.copyfile(src, dst)
            result = {"bytes": os.path.getsize(dst), "seconds": seconds, "measured": measured, "load": load,
                      "cores": os.cpu_count(), "jobs": args.jobs, "failed": status != 0}
            shutil.copyfile(dst, os.path.join(cache, key + ".png"))
        with open(entry + ".part", "w") as f:
            json.dump(result, f)
        os.replace(entry + ".part", entry)
        result["cached"] = False
        return path, os.path.getsize(path), result

    # The largest first, so that the last to finish is a short one.
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        done = dict(pool.map(lambda p: (p, run(p)), sorted(files, key=os.path.getsize, reverse=True)))
    results = [done[p] for p in files]

    # The wall time of the runs N at a time, each file (in order) to the
    # first worker free.
    workers = [0.0] * max(1, min(args.jobs, len(files)))
    for _, _, r in results:
        heapq.heappush(workers, heapq.heappop(workers) + r["seconds"])
    summary = {
        "tool": args.tool,
        "options": options,
        "files": len(results),
        "bytes_in": sum(b for _, b, _ in results),
        "bytes": sum(r["bytes"] for _, _, r in results),
        "seconds_sum": sum(r["seconds"] for _, _, r in results),
        "wall_seconds": max(workers) if results else 0.0,
        "jobs": args.jobs,
        "cached": sum(r["cached"] for _, _, r in results),
        "failed": sum(r.get("failed", False) for _, _, r in results),
        "measured_first": min((r["measured"] for _, _, r in results), default=""),
        "measured_last": max((r["measured"] for _, _, r in results), default=""),
        "load_min": min((r["load"] for _, _, r in results), default=0.0),
        "load_max": max((r["load"] for _, _, r in results), default=0.0),
        "cores": max((r["cores"] for _, _, r in results), default=0),
    }
    with open(args.out, "w") as f:
        json.dump(summary, f, indent=1)
    print(f"{args.tool}: {summary['files']} files, {summary['bytes_in']} -> {summary['bytes']} bytes, "
          f"{summary['seconds_sum']:.1f} s of runs, {summary['wall_seconds']:.1f} s at {args.jobs} at a time, "
          f"{summary['cached']} from the cache, {summary['failed']} failed (left as they were); measured {summary['measured_first']} to {summary['measured_last']}, "
          f"load {summary['load_min']:.1f} to {summary['load_max']:.1f} on {summary['cores']} cores")


if __name__ == "__main__":
    main()
