#!/usr/bin/env python3
"""Checks a plot written by `envhost plot`: well-formed XML with an svg root, a title, the
curve as polylines, one marker per key of each type, a legend entry per type and labelled
ticks on both axes.

Usage: check_svg.py FILE.svg TITLE CONSTANT_KEYS LINEAR_KEYS HERMITE_KEYS
"""
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def main():
    path, title = sys.argv[1], sys.argv[2]
    counts = {"rect": int(sys.argv[3]), "polygon": int(sys.argv[4]), "circle": int(sys.argv[5])}
    root = ET.parse(path).getroot()  # raises on malformed XML
    failures = []
    if root.tag != SVG + "svg":
        failures.append("root element is %s" % root.tag)
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    if title not in texts:
        failures.append("no title %r" % title)
    groups = {g.get("id"): g for g in root.iter(SVG + "g")}
    for name in ("grid", "axes", "tick-labels", "curve", "keys", "legend"):
        if name not in groups:
            failures.append("no group %s" % name)
    if not failures:
        points = sum(len(p.get("points").split()) for p in groups["curve"].iter(SVG + "polyline"))
        if points < 100:
            failures.append("the curve has %d points" % points)
        for shape, expected in counts.items():
            found = len(list(groups["keys"].iter(SVG + shape)))
            if found != expected:
                failures.append("%d key markers <%s>, expected %d" % (found, shape, expected))
        legend = [t.text for t in groups["legend"].iter(SVG + "text")]
        if legend != ["constant key", "linear key", "hermite key"]:
            failures.append("legend %r" % legend)
        labels = [t.text for t in groups["tick-labels"].iter(SVG + "text")]
        numeric = [l for l in labels if l.lstrip("-").replace(".", "", 1).isdigit()]
        if len(numeric) < 6 or len(numeric) != len(labels):
            failures.append("tick labels %r" % labels)
    if failures:
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
