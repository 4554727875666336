#!/usr/bin/env python3
"""The Python package's figures beside their references (docs/python.md):

  - curve(times) over 10^7 ascending float32 times, beside the same loop in C++
    (envelope_eval_loop, built by the bench preset), and whether the call makes any array
    beyond its output;
  - Curve.from_arrays of 10^6 keys, beside reading the same keys from a project file.

Usage: PYTHONPATH=build/bench/python /usr/bin/python3 bench/python_bench.py [--small]
Times are the best of seven runs; --small runs tiny sizes, to see that it works."""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import tracemalloc
from pathlib import Path

import numpy as np

import envelope

ROOT = Path(__file__).resolve().parents[1]


def best_of(runs, work):
    best = float("inf")
    for _ in range(runs):
        started = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - started)
    return best


def evaluation(count, loop_program, runs):
    curve_file = ROOT / "examples" / "demo-curve.json"
    curve = envelope.read_curve(str(curve_file))
    first, last = -10.0, 110.0
    steps = np.arange(count, dtype=np.float64)
    times = (first + (last - first) * steps / count).astype(np.float32)
    python_seconds = best_of(runs, lambda: curve(times))

    tracemalloc.start()
    curve(times)
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()

    out = subprocess.run([str(loop_program), str(curve_file), str(count), str(first), str(last), str(runs)],
                         check=True, capture_output=True, text=True).stdout.split()
    cpp_seconds, cpp_sum = float(out[0]), float(out[1])
    python_sum = float(np.sum(curve(times), dtype=np.float64))
    if abs(python_sum - cpp_sum) > 1e-6 * max(1.0, abs(cpp_sum)):
        sys.exit(f"the C++ loop answered other values (sums {cpp_sum} and {python_sum})")
    return python_seconds, cpp_seconds, peak / times.nbytes


def loading(count, runs):
    rng = np.random.default_rng(3)
    frames = np.cumsum(rng.uniform(0.5, 1.5, count)).astype(np.float32)
    frames = np.unique(frames)
    keys = dict(frames=frames, values=rng.normal(0, 5, len(frames)).astype(np.float32),
                types=rng.integers(0, 3, len(frames)).astype(np.uint8))
    keys["tension"] = np.where(keys["types"] == 2, np.float32(0.25), np.float32(0))
    arrays_seconds = best_of(runs, lambda: envelope.Curve.from_arrays(**keys))
    with tempfile.TemporaryDirectory() as folder:
        project = os.path.join(folder, "keys.tov")
        envelope.write_project(project, [envelope.Curve.from_arrays(**keys)])
        project_seconds = best_of(runs, lambda: envelope.read_project(project))
    return arrays_seconds, project_seconds, len(frames)


def main():
    parser = argparse.ArgumentParser(description="The Python package's figures")
    parser.add_argument("--small", action="store_true", help="tiny sizes: that it runs, the figures mean nothing")
    parser.add_argument("--loop", default=str(ROOT / "build" / "bench" / "bin" / "envelope_eval_loop"))
    arguments = parser.parse_args()
    times, keys, runs = (10_000, 1_000, 1) if arguments.small else (10_000_000, 1_000_000, 7)

    python_seconds, cpp_seconds, extra = evaluation(times, arguments.loop, runs)
    arrays_seconds, project_seconds, count = loading(keys, runs)
    print(f"{'figure':<44} {'package':>10} {'reference':>10} {'ratio':>7} {'goal':>6}")
    print(f"{f'curve(times), {times} ascending float32':<44} {python_seconds:>9.4f}s {cpp_seconds:>9.4f}s "
          f"{python_seconds / cpp_seconds:>7.3f} {'1.2':>6}")
    print(f"{f'from_arrays, {count} keys (ref: read_project)':<44} {arrays_seconds:>9.4f}s {project_seconds:>9.4f}s "
          f"{arrays_seconds / project_seconds:>7.3f} {'1.5':>6}")
    print(f"peak memory allocated during curve(times): {extra:.2f} times the output array (1.00: the output alone)")


if __name__ == "__main__":
    main()
