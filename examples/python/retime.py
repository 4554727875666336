#!/usr/bin/env python3
"""Retimes the curves of a project file with numpy: every key's frame is scaled about the
first key by a factor (1.25 takes a curve made at 24 frames a second to 30), the values and
TCB components kept. Writes the retimed project file and, where matplotlib is installed, a
plot of each curve before and after.

    retime.py PROJECT [--factor 1.25] [-o retimed.tov] [--plot retimed.png]

PROJECT is a project file (envhost save writes one) or, for a first try, a curve file.
"""

import argparse
import math
import sys

import numpy as np

import envelope


def retimed(curve, factor):
    keys = curve.to_arrays()
    origin = keys["frames"][0] if len(curve) else np.float32(0)
    with np.errstate(over="ignore"):  # frames beyond float32 are refused by from_arrays
        keys["frames"] = (origin + (keys["frames"] - origin) * np.float32(factor)).astype(np.float32)
    result = envelope.Curve.from_arrays(**keys)
    result.name, result.insert_type = curve.name, curve.insert_type
    if curve.timer:
        result.timer = curve.timer
    return result


def read_curves(path):
    """The project file's curves; a file that is no project file is read as a curve file. A
    damaged project file is refused with check's problems."""
    try:
        return envelope.read_project(path)
    except envelope.FormatError as refused:
        try:
            report = envelope.check(path)
        except envelope.FormatError:
            return [envelope.read_curve(path)]
        problems = [
            f"\n  record {record['record']}: {finding['text']}"
            for record in report["records"]
            for finding in record["findings"]
            if finding["kind"] == "problem"
        ]
        raise envelope.Error(str(refused) + "".join(problems)) from None


def plot(pairs, path):
    try:
        import matplotlib
    except ImportError:
        print("matplotlib is not installed (Debian: python3-matplotlib): no plot", file=sys.stderr)
        return
    matplotlib.use("Agg")
    from matplotlib import pyplot

    figure, axes = pyplot.subplots(len(pairs), 1, figsize=(8, 3 * len(pairs)), squeeze=False)
    for row, (before, after) in zip(axes, pairs):
        for curve, label in ((before, "before"), (after, "retimed")):
            times, values = curve.sample(step=0.25)
            row[0].plot(times, values, label=label)
            row[0].plot(curve.to_arrays()["frames"], curve.to_arrays()["values"], "o", markersize=3)
        row[0].set(title=before.name or "envelope", xlabel="frame", ylabel="value")
        row[0].legend()
    figure.tight_layout()
    figure.savefig(path)
    print(f"wrote {path}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("project", help="project file (or a curve file)")
    parser.add_argument("--factor", type=float, default=1.25, help="how much longer the curves become")
    parser.add_argument("-o", "--output", default="retimed.tov", help="project file to write")
    parser.add_argument("--plot", default="retimed.png", help="plot to write, where matplotlib is installed")
    arguments = parser.parse_args()
    if not (arguments.factor > 0 and math.isfinite(arguments.factor)):
        parser.error("--factor must be a positive finite number")

    curves = read_curves(arguments.project)
    results = [retimed(curve, arguments.factor) for curve in curves]
    envelope.write_project(arguments.output, results)
    print(f"wrote {arguments.output}: {len(results)} curves, retimed by {arguments.factor}")
    plot(list(zip(curves, results)), arguments.plot)


if __name__ == "__main__":
    try:
        main()
    except (envelope.Error, ValueError) as error:  # ValueError: a factor that takes frames beyond float32
        sys.exit(f"retime: error: {error}")
