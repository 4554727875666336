"""Runs `envhost fit` on an input and holds the written curve to the tolerance: the fitted curve,
evaluated by `envhost eval`, is within the tolerance of the input at every sample, where the
samples are the rows of a sample table, or a curve's values from `envhost sample` at the step;
and, unless the fit was given --any-components, every key's tension, bias and continuity lie
within -1 to 1.

Usage: check_fit.py ENVHOST INPUT TOLERANCE WORK [--step S] [--table] [--max-keys N] [--reference CURVE]
                    [fit options]
"""
import argparse
import csv
import json
import os
import subprocess
import sys


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}): {result.stderr}")
    return result.stdout


def table_samples(path):
    with open(path, newline="") as f:
        rows = [row for row in csv.reader(f) if row]
    if rows and not rows[0][0].lstrip("-").replace(".", "", 1).isdigit():
        rows = rows[1:]
    return [(float(r[0]), float(r[1])) for r in rows]


def curve_samples(envhost, path, step, extra):
    text = run([envhost, "sample", path, "--step", step, "--no-header"] + extra)
    return [(float(t), float(v)) for t, v in (line.split(",") for line in text.split())]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("envhost")
    parser.add_argument("input")
    parser.add_argument("tolerance", type=float)
    parser.add_argument("work")
    parser.add_argument("--step")
    parser.add_argument("--table", action="store_true")
    parser.add_argument("--max-keys", type=int)
    parser.add_argument("--reference", help="the curve to sample instead of INPUT (for glTF: its import)")
    args, extra = parser.parse_known_args()
    os.makedirs(args.work, exist_ok=True)
    fitted = os.path.join(args.work, os.path.basename(args.input) + ".fit.json")
    step = ["--step", args.step] if args.step else []
    run([args.envhost, "fit", args.input, "--tolerance", str(args.tolerance), "-o", fitted] + step + extra)
    if args.table:
        samples = table_samples(args.input)
    else:
        samples = curve_samples(args.envhost, args.reference or args.input, args.step, [])
    times = [repr(t) for t, _ in samples]
    got = run([args.envhost, "eval", fitted, "--no-header", "--"] + times).split()
    worst = max(abs(float(line.split(",")[1]) - v) for line, (_, v) in zip(got, samples))
    keys = len([line for line in open(fitted) if '"frame"' in line])
    print(f"{len(samples)} samples, {keys} keys, largest error {worst} (tolerance {args.tolerance})")
    if len(got) != len(samples) or worst > args.tolerance:
        sys.exit("the fitted curve misses the tolerance")
    if "--any-components" not in extra:
        for key in json.load(open(fitted))["keys"]:
            if any(abs(key.get(name, 0)) > 1 for name in ("tension", "bias", "continuity")):
                sys.exit(f"a key's components lie outside -1 to 1: {key}")
    if args.max_keys is not None and keys > args.max_keys:
        sys.exit(f"{keys} keys, more than the {args.max_keys} expected")


main()
