#!/usr/bin/env python3
"""The memory goals of envhost, held by running each command under an address-space limit
(setrlimit RLIMIT_AS), so that a command that needs more than its goal fails here.

  - reading a curve file, and every command on one: at most twice the file's size, plus what
    the envelope holds (136 bytes a key), plus a constant;
  - show and check: at most 200 bytes a key loaded, plus the constant;
  - blocks: at most twice the project file's size, plus the constant;
  - an input without end, and a limit that is too small: a clear error, never an abort.

The inputs are 10^6 Hermite keys, the costliest kind (each has its tangents and a triple).

Usage: memory_cases.py --list                     the names of the cases
       memory_cases.py --make WORKDIR             writes the inputs
       memory_cases.py NAME ENVHOST WORKDIR [--sanitized]   runs one case
With --sanitized the case is skipped (exit code 77): a sanitizer reserves terabytes of address
space for its shadow memory, so no address-space limit can hold.
"""
import os
import resource
import subprocess
import sys
import threading

KEYS = 1000000
KEY_BYTES = 136  # what the envelope holds per Hermite key
SHOW_BYTES = 200  # the goal of show and check per key loaded
CONSTANT = 32 << 20  # the tool, its libraries and the module, with room to spare
MiB = 1 << 20


def curve_path(workdir):
    return os.path.join(workdir, "hermite.json")


def project_path(workdir):
    return os.path.join(workdir, "hermite.tov")


def make(workdir, envhost):
    os.makedirs(workdir, exist_ok=True)
    with open(curve_path(workdir), "w") as file:
        file.write('{\n  "insertType": "hermite",\n  "keys": [\n')
        for i in range(KEYS):
            file.write('    {"frame": %d, "value": %g, "type": "hermite", "tension": 0.25, "bias": -0.5, '
                       '"continuity": 0.125}%s\n' % (i, (i * 7919) % 1000 / 1000.0, "," if i + 1 < KEYS else ""))
        file.write("  ]\n}\n")
    subprocess.run([envhost, "save", curve_path(workdir), "-o", project_path(workdir)], check=True)


def curve_goal(workdir):
    return 2 * os.path.getsize(curve_path(workdir)) + KEY_BYTES * KEYS + CONSTANT


def show_goal(workdir):
    return SHOW_BYTES * KEYS + CONSTANT


def blocks_goal(workdir):
    return 2 * os.path.getsize(project_path(workdir)) + CONSTANT


def endless(byte, head=b""):
    """Feeds the head, then the byte, to the process's standard input until it stops reading."""
    def feed(pipe):
        chunk = byte * 65536
        try:
            pipe.write(head)
            while True:
                pipe.write(chunk)
        except (BrokenPipeError, OSError):
            pass
    return feed


C, P = "{curve}", "{project}"
CASES = {
    # name: (arguments, limit, exit code, a line standard error must start with, stdin feeder)
    "eval_large_curve": (["eval", C, "5"], curve_goal, 0, None, None),
    "sample_large_curve": (["sample", C, "--from", "0", "--to", "100", "--step", "0.5"], curve_goal, 0, None, None),
    # 2 x 10^7 rows to standard output: streamed as sample streams them, never held whole.
    "export_sampled_csv_to_standard_output": (["export", C, "--format", "csv", "--step", "0.05", "-o", "-"], curve_goal,
                                              0, None, None),
    "plot_large_curve": (["plot", C, "-o", "{workdir}/hermite.svg"], curve_goal, 0, None, None),
    "save_large_curve": (["save", C, "-o", "{workdir}/saved.tov"], curve_goal, 0, None, None),
    "show_large_project": (["show", P], show_goal, 0, None, None),
    "check_large_project": (["check", P], show_goal, 0, None, None),
    "blocks_large_project": (["blocks", P], blocks_goal, 0, None, None),
    "eval_with_too_little_memory": (["eval", C, "5"], lambda w: 40 * MiB, 1, "envhost: error: out of memory", None),
    "show_with_too_little_memory": (["show", P], lambda w: 100 * MiB, 1,
                                    "envhost: error: {project} record 0: LoadChannel answers false, which the blocks give it no "
                                    "reason to: the module may have run out of memory", None),
    "endless_zero_bytes": (["eval", "-", "5"], lambda w: 64 * MiB, 2,
                           "envhost: error: <stdin>:1:1: a zero byte, which JSON text cannot hold", endless(b"\0")),
    # Refused at the limit, not out of memory: a stream is read in pieces, never by doubling.
    "import_endless_standard_input": (["import", "-", "-o", "{workdir}/endless.json"], lambda w: 320 * MiB, 2,
                                      "envhost: error: cannot read file to import from standard input: it goes on "
                                      "beyond the 256 MiB", endless(b"y\n")),
    "endless_spaces": (["eval", "-", "5"], lambda w: 256 * MiB, 1, "envhost: error: out of memory", endless(b" ")),
    # A project file that goes on without end is refused at its 1 GiB limit, having held
    # little more than the limit on the way (not the double that growing by copies takes).
    "endless_project_file": (["show", "-"], lambda w: 1024 * MiB + 2 * CONSTANT, 2,
                             "envhost: error: cannot read project file '<stdin>': it is too large (more than "
                             "1073741824 bytes, the limit)", endless(b"\0", b"TOVPROJ\x1a\x01" + bytes(7))),
}

# Cases whose standard output is counted: the lines a complete output has (a header and the
# rows of frames 0 to 999999 at steps of 0.05), so that output cut short under the limit fails.
STDOUT_LINES = {"export_sampled_csv_to_standard_output": 1 + 19999981}


def count_lines(pipe, counted):
    while True:
        chunk = pipe.read(1 << 20)
        if not chunk:
            return
        counted[0] += chunk.count(b"\n")


def run(name, envhost, workdir):
    args, goal, expected_exit, error_start, feeder = CASES[name]
    limit = goal(workdir)
    command = [envhost] + [a.replace(C, curve_path(workdir)).replace(P, project_path(workdir))
                           .replace("{workdir}", workdir) for a in args]

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    counted = name in STDOUT_LINES
    process = subprocess.Popen(command, stdin=subprocess.PIPE if feeder else subprocess.DEVNULL,
                               stdout=subprocess.PIPE if counted else subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=limited)
    thread = None
    if feeder:
        thread = threading.Thread(target=feeder, args=(process.stdin,))
        thread.start()
    lines_out = [0]
    counter = threading.Thread(target=count_lines, args=(process.stdout, lines_out)) if counted else None
    if counter:
        counter.start()
    try:
        err = process.stderr.read().decode("utf-8", "replace")
        process.wait(timeout=120)
        if counter:
            counter.join()
    finally:
        if thread:
            thread.join()
            try:
                process.stdin.close()
            except OSError:
                pass
    failures = []
    if process.returncode != expected_exit:
        failures.append("exit code %d, expected %d" % (process.returncode, expected_exit))
    if counted and lines_out[0] != STDOUT_LINES[name]:
        failures.append("%d lines on standard output, expected %d" % (lines_out[0], STDOUT_LINES[name]))
    lines = err.splitlines()
    error_start = error_start and error_start.replace(P, project_path(workdir))
    if error_start and not any(line.startswith(error_start) for line in lines):
        failures.append("standard error has no line starting: %s" % error_start)
    if expected_exit == 0 and any(line.startswith("envhost: error") for line in lines):
        failures.append("an error under the goal")
    if failures:
        print("command: %s\naddress-space limit: %.1f MiB" % (" ".join(command), limit / MiB))
        print("---- standard error ----\n%s" % err)
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if sys.argv[1] == "--make":
        make(sys.argv[2], sys.argv[3])
        return 0
    name, envhost, workdir = sys.argv[1:4]
    if "--sanitized" in sys.argv[4:]:
        print("skipped: the sanitizer reserves far more address space than any limit of these goals")
        return 77
    return run(name, envhost, workdir)


if __name__ == "__main__":
    sys.exit(main())
