#!/usr/bin/env python3
"""Writes project files byte by byte, independently of the tool's own writer: a known file for
`envhost blocks` and `envhost check`, and damaged variants of it, one fault each.

Usage: make_project.py FOLDER    writes VARIANT.tov into FOLDER for every variant
"""
import os
import struct
import sys
import uuid

ENVELOPE = "3C7A52E9-41D8-4B06-8F1E-92D4C0A7B5E3"
OTHER = "0D15EA5E-1234-4321-8000-00000000BEEF"


def guid(text):
    return uuid.UUID(text).bytes_le


def block(tag, data):
    return tag.encode("ascii") + struct.pack("<Q", len(data)) + data


def record(type_guid, blocks):
    body = guid(type_guid) + struct.pack("<I", len(blocks)) + b"".join(blocks)
    return struct.pack("<Q", len(body)) + body


def project(records):
    return b"TOVPROJ\x1a" + struct.pack("<II", 1, len(records)) + b"".join(records)


def floats(*values):
    return struct.pack("<%df" % len(values), *values)


def keys(frames, values, types):
    return floats(*frames) + floats(*values) + bytes(types)


def triples(items):
    return b"".join(floats(*(t[c] for t in items)) for c in range(3))


NAN = float("nan")

# Three keys: linear at 0, Hermite at 10 and at 20; the two Hermite keys share one triple.
FRAMES, VALUES, TYPES = [0.0, 10.0, 20.0], [1.0, -1.0, 0.5], [1, 2, 2]
TRIPLES = [(0.5, 0.0, 0.0), (0.0, -0.25, 1.0)]


def envelope(frames=FRAMES, values=VALUES, types=TYPES, tcbs=None, drop=(), extra=()):
    key_block = keys(frames, values, types)
    triple_block = triples(TRIPLES) if tcbs is None else tcbs
    blocks = {
        "CHNM": b"Envelope",
        "ENV1": key_block,
        "TCBS": triple_block,
        "TCCF": floats(2.5),
        "NAME": b"main\x00",
        "ITYP": bytes([2]),
    }
    return [block(tag, data) for tag, data in blocks.items() if tag not in drop] + list(extra)


VARIANTS = {
    # An envelope and a channel of another type with a block of its own.
    "known": lambda: [record(ENVELOPE, envelope()), record(OTHER, [block("GAIN", bytes(range(20)))])],
    "nan-frame": lambda: [record(ENVELOPE, envelope(frames=[0.0, NAN, 20.0]))],
    "unordered": lambda: [record(ENVELOPE, envelope(frames=[0.0, 30.0, 20.0]))],
    "repeated": lambda: [record(ENVELOPE, envelope(frames=[0.0, 10.0, 10.0]))],
    "bad-type": lambda: [record(ENVELOPE, envelope(types=[7, 2, 2]))],
    "no-tcbs": lambda: [record(ENVELOPE, envelope(drop=("TCBS",)))],
    "short-env1": lambda: [record(ENVELOPE, envelope()[:1] + [block("ENV1", keys(FRAMES, VALUES, TYPES) + b"\x01\x02")] + envelope()[2:])],
    "short-tcbs": lambda: [record(ENVELOPE, envelope(tcbs=triples(TRIPLES[:1])))],
    "no-env1": lambda: [record(ENVELOPE, envelope(drop=("ENV1",)))],
    "name-unterminated": lambda: [record(ENVELOPE, envelope(drop=("NAME", "ITYP"), extra=[block("NAME", b"main")]))],
    # A channel with a name of its own, which `show` gives back as the curve's "name".
    "named": lambda: [record(ENVELOPE, [block("CHNM", b"fade in")] + envelope()[1:])],
    # Sound, but with a tension far outside -1 to 1: unusual, no damage.
    "unusual-tcb": lambda: [record(ENVELOPE, envelope(tcbs=triples([(50.0, 0.0, 0.0), TRIPLES[1]])))],
    # Sound, but keys 1 and 2 lie farther apart in value than the largest float: unusual.
    "steep": lambda: [record(ENVELOPE, envelope(values=[1.0, -3e38, 3e38]))],
    "tccf-size": lambda: [record(ENVELOPE, envelope(drop=("TCCF", "NAME", "ITYP"), extra=[block("TCCF", b"\x00\x00\x20")]))],
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {name: project(make()) for name, make in VARIANTS.items()}
    files["truncated"] = files["known"][:-7]
    for name, data in files.items():
        with open(os.path.join(folder, name + ".tov"), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
