#!/usr/bin/env python3
"""Checks envhost's CSV and Bezier exports against `envhost eval`, and the key CSV round trip.

Usage: check_exports.py ENVHOST WORK_DIR CURVE.json...

For each curve file:
- `export --format csv` has exactly the rows that `sample` prints over the keys' range (the
  same frames, the same value text), for several steps; with --fps its seconds column is
  frame / fps rounded to float;
- `export --format bezier` evaluated at many frames agrees with `eval` within BEZIER_TOLERANCE
  of the curve's range, its end points are the keys and its inner frames the segment's thirds;
- `export --format csv --keys`, `import`, and the export again give the same bytes, and the
  imported curve's keys are the original's, bit for bit; the same holds through pipes (`-`);
- `export --format gltf|glb` and `import` give back the same keys and insert type, bit for bit;
- exported from a project file (alone, and as record 1 of two) the keys are the same.
"""
import json
import math
import os
import struct
import subprocess
import sys

# Bezier control points are written as floats: each rounding moves the curve by at most half a
# float step of the largest control value, well below this share of the curve's range.
BEZIER_TOLERANCE = 1e-6


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def key_bits(keys):
    """Each key's frame, value and TCB components as float bits, and its type."""
    return [(struct.pack("<f", k["frame"]), struct.pack("<f", k["value"]), k["type"],
             [struct.pack("<f", k.get(c, 0.0)) for c in ("tension", "bias", "continuity")]) for k in keys]


class Checker:
    def __init__(self, envhost, work, first_curve):
        self.envhost = envhost
        self.work = work
        self.first_curve = first_curve  # record 0 of the two-record projects
        self.failures = []
        self.checks = 0

    def run(self, *args, stdin=None, exit_code=0):
        result = subprocess.run([self.envhost, *args], input=stdin, capture_output=True)
        if result.returncode != exit_code:
            raise RuntimeError("envhost %s: exit %d: %s" % (" ".join(args), result.returncode,
                                                            result.stderr.decode(errors="replace")))
        return result.stderr if exit_code else result.stdout

    def expect(self, condition, message):
        self.checks += 1
        if not condition:
            self.failures.append(message)

    def eval(self, curve, frames):
        # One float per line, as eval prints it; "--" lets negative frames through.
        out = self.run("eval", "--no-header", curve, "--", *[repr(f) for f in frames]).decode()
        return [line.split(",", 1)[1] for line in out.splitlines()]

    def check_sampled_csv(self, name, curve, keys):
        first, last = keys[0]["frame"], keys[-1]["frame"]
        for step in ("1", "0.25", "3"):
            exported = self.run("export", curve, "--format", "csv", "--step", step, "-o", "-").decode()
            sampled = self.run("sample", curve, "--from", repr(first), "--to", repr(last), "--step", step).decode()
            self.expect(exported == sampled and exported.startswith("time,value\n"),
                        "%s: csv --step %s differs from sample over the keys' range" % (name, step))
        # Without --step both take one frame; the headers are the same too.
        self.expect(self.run("export", curve, "--format", "csv", "-o", "-") == self.run("sample", curve),
                    "%s: the default export differs from the default sample" % name)
        exported = self.run("export", curve, "--format", "csv", "--fps", "30", "-o", "-").decode().splitlines()
        self.expect(exported[0] == "time,value,seconds", "%s: csv --fps header is %r" % (name, exported[0]))
        rows = [row.split(",") for row in exported[1:]]
        values = self.eval(curve, [float(row[0]) for row in rows])
        self.expect([row[1] for row in rows] == values, "%s: csv --fps values differ from eval" % name)
        bad = [row for row in rows if f32(float(row[2])) != f32(float(row[0]) / 30.0)]
        self.expect(not bad, "%s: seconds column is not frame / fps: %s" % (name, bad[:3]))

    def check_bezier(self, name, curve, keys):
        bezier = json.loads(self.run("export", curve, "--format", "bezier", "-o", "-"))
        segments = bezier["segments"]
        self.expect(len(segments) == len(keys) - 1, "%s: %d Bezier segments for %d keys" % (name, len(segments), len(keys)))
        self.expect(bezier["first"] == {"frame": keys[0]["frame"], "value": keys[0]["value"]} and
                    bezier["last"] == {"frame": keys[-1]["frame"], "value": keys[-1]["value"]},
                    "%s: Bezier first/last are not the end keys" % name)
        values = [k["value"] for k in keys]
        scale = (max(values) - min(values)) or max(abs(v) for v in values) or 1.0
        frames, expected_values = [], []
        for k, segment in enumerate(segments):
            p = segment["points"]
            f0, f1 = keys[k]["frame"], keys[k + 1]["frame"]
            ends = [keys[k]["value"], keys[k]["value"] if keys[k]["type"] == "constant" else keys[k + 1]["value"]]
            self.expect(segment["keys"] == [k, k + 1] and segment["type"] == keys[k]["type"],
                        "%s: segment %d is %s" % (name, k, segment))
            self.expect([p[0], p[3]] == [[f0, ends[0]], [f1, ends[1]]], "%s: segment %d ends %s" % (name, k, p))
            self.expect(f32(p[1][0]) == f32(f0 + (f1 - f0) / 3) and f32(p[2][0]) == f32(f1 - (f1 - f0) / 3),
                        "%s: segment %d inner frames %s are not the thirds" % (name, k, p))
            for i in range(1, 40):
                u = i / 40.0
                frames.append(f32(f0 + (f1 - f0) * u))
                # The Bezier curve at the parameter that gives this frame.
                u = (frames[-1] - p[0][0]) / (p[3][0] - p[0][0])
                b = [(1 - u) ** 3, 3 * u * (1 - u) ** 2, 3 * u * u * (1 - u), u ** 3]
                expected_values.append(sum(w * q[1] for w, q in zip(b, p)))
        got = [float(v) for v in self.eval(curve, frames)] if frames else []
        worst = max((abs(g - e) / scale for g, e in zip(got, expected_values)), default=0.0)
        self.expect(worst <= BEZIER_TOLERANCE, "%s: Bezier differs from eval by %.3g of the range" % (name, worst))

    def check_keys_round_trip(self, name, curve, keys):
        base = os.path.join(self.work, name)
        self.run("export", curve, "--format", "csv", "--keys", "-o", base + ".keys.csv")
        self.run("import", base + ".keys.csv", "-o", base + ".imported.json")
        self.run("export", base + ".imported.json", "--format", "csv", "--keys", "-o", base + ".again.csv")
        with open(base + ".keys.csv", "rb") as a, open(base + ".again.csv", "rb") as b:
            first, again = a.read(), b.read()
        self.expect(first == again, "%s: key CSV changes in the round trip" % name)
        self.expect(first.count(b"\n") == len(keys) + 1, "%s: key CSV has %d lines" % (name, first.count(b"\n")))
        with open(base + ".imported.json") as file:
            imported = json.load(file)["keys"]
        self.expect(key_bits(imported) == key_bits(keys), "%s: imported keys differ from the original" % name)
        # The same through standard input and output.
        piped = self.run("import", "-", "-o", "-", stdin=self.run("export", "-", "--format", "csv", "--keys", "-o", "-",
                                                                     stdin=open(curve, "rb").read()))
        with open(base + ".imported.json", "rb") as file:
            self.expect(piped == file.read(), "%s: import through pipes differs from import of the file" % name)

    def check_gltf_round_trip(self, name, curve, keys):
        """An asset that envhost wrote imports back to the same keys and insert type, bit for bit,
        whatever its sampler, at the default and another frame rate, from a file and a pipe."""
        with open(curve) as file:
            insert_type = json.load(file).get("insertType", "hermite")
        for container, fps in (("gltf", []), ("glb", []), ("glb", ["--fps", "30"])):
            asset = os.path.join(self.work, "%s.round-trip.%s" % (name, container))
            self.run("export", curve, "--format", container, *fps, "-o", asset)
            with open(asset, "rb") as file:
                piped = json.loads(self.run("import", "-", "-o", "-", stdin=file.read()))
            imported = json.loads(self.run("import", asset, "-o", "-"))
            inferred = os.path.join(self.work, "%s.inferred.%s" % (name, container))
            self.run("export", curve, *fps, "-o", inferred)  # the format from the extension
            with open(asset, "rb") as a, open(inferred, "rb") as b:
                self.expect(a.read() == b.read(), "%s: %s without --format differs" % (name, container))
            what = "%s: %s %s" % (name, container, " ".join(fps))
            self.expect(piped == imported, "%s: import through a pipe differs from import of the file" % what)
            self.expect(imported["insertType"] == insert_type, "%s: insert type %s" % (what, imported["insertType"]))
            self.expect(key_bits(imported["keys"]) == key_bits(keys), "%s: imported keys differ from the original" % what)

    def check_project_source(self, name, curve, keys):
        base = os.path.join(self.work, name)
        from_curve = self.run("export", curve, "--format", "csv", "--keys", "-o", "-")
        self.run("save", curve, "-o", base + ".tov")
        self.expect(self.run("export", base + ".tov", "--format", "csv", "--keys", "-o", "-") == from_curve,
                    "%s: the export from a project differs from the export from the curve file" % name)
        self.run("save", self.first_curve, curve, "-o", base + ".two.tov")
        self.expect(self.run("export", base + ".two.tov", "--record", "1", "--format", "csv", "--keys", "-o", "-") ==
                    from_curve, "%s: the export of record 1 differs from the export from the curve file" % name)
        refused = self.run("export", base + ".two.tov", "--format", "csv", "-o", "-", exit_code=2).decode()
        self.expect("holds 2 envelopes; choose one with --record N" in refused, "%s: two envelopes: %s" % (name, refused))


def main():
    envhost, work, curves = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    checker = Checker(envhost, work, curves[0])
    for curve in curves:
        name = os.path.splitext(os.path.basename(curve))[0]
        with open(curve) as file:
            keys = json.load(file)["keys"]
        for check in (checker.check_sampled_csv, checker.check_bezier, checker.check_keys_round_trip,
                      checker.check_gltf_round_trip, checker.check_project_source):
            try:
                check(name, curve, keys)
            except RuntimeError as error:
                checker.failures.append("%s: %s" % (name, error))
    for failure in checker.failures:
        print("FAIL: " + failure)
    print("%d curves, %d checks, %d failed" % (len(curves), checker.checks, len(checker.failures)))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
