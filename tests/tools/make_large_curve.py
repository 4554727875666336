#!/usr/bin/env python3
"""Writes a curve file of N keys of all three types, in shuffled order.

Usage: make_large_curve.py N OUTPUT
"""
import json
import random
import sys


def main():
    count, output = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(7)
    keys = []
    for i in range(count):
        key = {"frame": i * 0.5, "value": round(rng.uniform(-1.0, 1.0), 3), "type": ("constant", "linear", "hermite")[i % 3]}
        if key["type"] == "hermite":
            key.update(tension=0.25, bias=-0.5, continuity=0.125)
        keys.append(key)
    rng.shuffle(keys)
    with open(output, "w") as file:
        json.dump({"keys": keys}, file)


if __name__ == "__main__":
    main()
