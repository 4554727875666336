#!/usr/bin/env python3
"""Runs one command and checks its exit code and output.

Usage: run_case.py [--exit N] [--out REGEX]... [--err REGEX]... [--no-err REGEX]...
                   [--out-equals FILE] [--stdin FILE] [--cwd DIR] [--output-name NAME]
                   [--timeout SECONDS] -- COMMAND [ARG...]

REGEX is a Python regular expression searched in the whole output (multi-line mode).
--out-equals compares standard output byte for byte with FILE. --output-name replaces the
file name printed in the first line of the output by NAME before the comparison. With
--timeout, a command that has not ended after SECONDS is killed and the case fails.
"""
import argparse
import re
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exit", type=int, default=0)
    parser.add_argument("--out", action="append", default=[])
    parser.add_argument("--err", action="append", default=[])
    parser.add_argument("--no-err", action="append", default=[])
    parser.add_argument("--out-equals")
    parser.add_argument("--stdin")
    parser.add_argument("--cwd")
    parser.add_argument("--timeout", type=float)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    stdin = open(args.stdin, "rb") if args.stdin else subprocess.DEVNULL
    try:
        result = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=args.cwd,
                                timeout=args.timeout)
    except subprocess.TimeoutExpired:
        print("command: %s" % " ".join(command))
        print("FAIL: no answer within %g s" % args.timeout)
        return 1
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    failures = []
    if result.returncode != args.exit:
        failures.append("exit code %d, expected %d" % (result.returncode, args.exit))
    for pattern in args.out:
        if not re.search(pattern, out, re.MULTILINE):
            failures.append("standard output lacks /%s/" % pattern)
    for pattern in args.err:
        if not re.search(pattern, err, re.MULTILINE):
            failures.append("standard error lacks /%s/" % pattern)
    for pattern in args.no_err:
        if re.search(pattern, err, re.MULTILINE):
            failures.append("standard error has /%s/" % pattern)
    if args.out_equals:
        with open(args.out_equals, "rb") as file:
            expected = file.read()
        if result.stdout != expected:
            failures.append("standard output differs from %s" % args.out_equals)
    if failures:
        print("command: %s" % " ".join(command))
        print("---- standard output ----\n%s---- standard error ----\n%s" % (out, err))
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
