#!/usr/bin/env python3
"""The memory goal of `envhost import` on hostile inputs, held by running it under an
address-space limit (setrlimit RLIMIT_AS): at most twice the input's size plus a constant, and
a clear error (exit code 2), never an abort, where the input is refused.

  - thirty buffers that all name one 100 MB file (sparse, so it costs no disk), of which the
    animation reads 16 bytes: imported within the constant alone;
  - 100 MB of empty arrays, and 20 MB of numbers (the latter also under the 400,000 KiB of
    `ulimit -v 400000`), as the asset's accessors: refused as too large a document;
  - a key CSV whose header is 100 MB of commas: refused as no key CSV's header;
  - 20 MB of numbers in one accessor's "min", and of small objects in the asset's extras, under
    limits of `ulimit -v` below what the document's budget allows: the tool's out-of-memory
    error (exit code 1) or the refusal, never an abort from freeing the partly read document;
  - 100 MB of empty objects as the asset's animations: refused as too large a document (the
    objects were once rescanned one by one as each closed, which took minutes);
  - a valid 124 MB GLB of 15.5 million LINEAR keys whose curve file would take 1.04 GiB:
    refused as too large for a curve file, before any key or envelope is made (it once held the
    keys four times over and their text, some 4 GB);
  - a valid 225 MiB key CSV of 21.5 million short rows whose curve file would take 1.1 GiB:
    refused at the row where the curve file passes 1 GiB, before any key is stored (it once
    stored every row's key, 24 bytes for some 11 bytes of text, some 1 GB in all);
  - a 0.5 KB asset whose sampler claims 2^25 samples of a 256 MiB sparse file, more than a curve
    file holds keys: refused from the count, before a sample is read (it read them all, 268 MB);
  - `export --format glb` of a curve of 7.5 million keys, piped in: refused before the asset is
    made, as larger than a file to import may hold (it once wrote a 270 MB asset that import
    refused).

Usage: memory_cases.py --list                             the names of the cases
       memory_cases.py --make WORKDIR                     writes the inputs
       memory_cases.py NAME ENVHOST WORKDIR [--sanitized] runs one case
With --sanitized the case is skipped (exit code 77): a sanitizer reserves terabytes of address
space for its shadow memory, so no address-space limit can hold.
"""
import array
import base64
import json
import os
import re
import resource
import struct
import subprocess
import sys

MiB = 1 << 20
CONSTANT = 96 * MiB  # the tool, its libraries and the module, and the 32 MiB a document may take beyond its text
BIG = 100 * MiB
SPARSE_COUNT = 1 << 25  # more samples than a curve file holds keys, in a 256 MiB sparse file


def animation(buffer_uri=None, buffers=1, byte_length=16):
    """A LINEAR animation of two keys whose times and values lie in the first 16 bytes of buffer 0."""
    buffer = {"byteLength": byte_length}
    if buffer_uri:
        buffer["uri"] = buffer_uri
    return {
        "asset": {"version": "2.0"},
        "buffers": [dict(buffer) for _ in range(buffers)],
        "bufferViews": [{"buffer": 0, "byteLength": 16}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR"},
                      {"bufferView": 0, "byteOffset": 8, "componentType": 5126, "count": 2, "type": "SCALAR"}],
        "animations": [{"samplers": [{"input": 0, "output": 1, "interpolation": "LINEAR"}],
                        "channels": [{"sampler": 0, "target": {"node": 0, "path": "weights"}}]}],
    }


def write_json_in(path, head, item, count, tail):
    """`count` copies of the JSON text `item` between `head` and `tail`, written in pieces."""
    with open(path, "w") as file:
        file.write(head)
        piece = ",".join([item] * 65536)
        for written in range(0, count, 65536):
            file.write(("," if written else "") + (piece if count - written >= 65536 else ",".join([item] * (count - written))))
        file.write(tail)


def write_json_with_accessors(path, item, count):
    """An asset whose accessors are `count` copies of the JSON text `item`."""
    write_json_in(path, '{"asset": {"version": "2.0"}, "accessors": [', item, count, "]}\n")


def write_too_large_curve(path, count):
    """A GLB of `count` LINEAR keys at one frame per second whose times are the consecutive floats
    from 1e20 seconds, and whose values are the same floats: each frame and value takes 13
    characters in a curve file, 72 bytes a key line."""
    first = struct.unpack("<I", struct.pack("<f", 1e20))[0]
    times = array.array("I", range(first, first + count))
    if sys.byteorder == "big":
        times.byteswap()
    binary = times.tobytes() * 2
    asset = animation(byte_length=len(binary))
    asset["asset"]["extras"] = {"framesPerSecond": 1}
    asset["bufferViews"] = [{"buffer": 0, "byteLength": 4 * count},
                            {"buffer": 0, "byteOffset": 4 * count, "byteLength": 4 * count}]
    asset["accessors"] = [{"bufferView": view, "componentType": 5126, "count": count, "type": "SCALAR"}
                          for view in (0, 1)]
    text = json.dumps(asset).encode()
    text += b" " * (-len(text) % 4)
    with open(path, "wb") as file:
        file.write(struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(binary)))
        file.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        file.write(struct.pack("<II", len(binary), 0x004E4942) + binary)


CSV_ROWS = 21500000


def write_short_rows(path, rows):
    """A key CSV of `rows` rows "FRAME,0" of ascending integer frames from -(2^24 - 1), each a float
    of its own: some 11 bytes a row, and some 55 a key line in a curve file."""
    first = -(1 << 24) + 1
    with open(path, "w") as file:
        file.write("frame,value\n")
        for start in range(first, first + rows, 1 << 20):
            file.write("".join("%d,0\n" % frame for frame in range(start, min(start + (1 << 20), first + rows))))


def refused_at_the_passing_row(err):
    """The refusal names the line where the curve file passes 1 GiB: the keys so far (one a line
    after the header) take more than 1 GiB, by less than one key line."""
    found = re.search(r"short-rows\.csv:(\d+): the curve of (\d+) keys takes (\d+) bytes as a curve file, "
                      r"more than the 1 GiB a curve file may hold", err)
    if not found:
        return "standard error lacks the curve-file refusal at a line"
    line, keys, size = (int(group) for group in found.groups())
    if line != keys + 1 or keys >= CSV_ROWS:
        return "refused at line %d after %d keys, not at the row where it passes" % (line, keys)
    if not 1 << 30 < size <= (1 << 30) + 64:
        return "the keys up to the refused row take %d bytes, not just beyond 1 GiB" % size
    return None


def make(workdir):
    os.makedirs(workdir, exist_ok=True)
    with open(os.path.join(workdir, "big.bin"), "wb") as file:
        file.write(struct.pack("<4f", 0.0, 1.0, 5.0, 6.0))
        file.truncate(BIG)
    with open(os.path.join(workdir, "thirty-buffers.gltf"), "w") as file:
        json.dump(animation("big.bin", buffers=30, byte_length=BIG), file)
    write_json_with_accessors(os.path.join(workdir, "empty-arrays.gltf"), "[]", BIG // 3)
    write_json_with_accessors(os.path.join(workdir, "numbers.gltf"), "1", 20 * MiB // 2)
    write_json_in(os.path.join(workdir, "min-numbers.gltf"), '{"asset": {"version": "2.0"}, "accessors": [{"min": [',
                  "1", 20 * MiB // 2, "]}]}\n")
    write_json_in(os.path.join(workdir, "extras-objects.gltf"), '{"asset": {"version": "2.0", "extras": [',
                  '{"a":[1,2]}', 20 * MiB // 12, "]}}\n")
    write_json_in(os.path.join(workdir, "empty-objects.gltf"), '{"asset": {"version": "2.0"}, "animations": [',
                  "{}", BIG // 3, "]}\n")
    write_too_large_curve(os.path.join(workdir, "too-large-curve.glb"), 15500000)
    with open(os.path.join(workdir, "sparse.bin"), "wb") as file:
        file.truncate(8 * SPARSE_COUNT)
    asset = animation("sparse.bin", byte_length=8 * SPARSE_COUNT)
    asset["bufferViews"] = [{"buffer": 0, "byteOffset": 4 * SPARSE_COUNT * view, "byteLength": 4 * SPARSE_COUNT}
                            for view in (0, 1)]
    asset["accessors"] = [{"bufferView": view, "componentType": 5126, "count": SPARSE_COUNT, "type": "SCALAR"}
                          for view in (0, 1)]
    with open(os.path.join(workdir, "sparse-samples.gltf"), "w") as file:
        json.dump(asset, file)
    write_short_rows(os.path.join(workdir, "short-rows.csv"), CSV_ROWS)
    with open(os.path.join(workdir, "commas.csv"), "w") as file:
        for _ in range(BIG // MiB):
            file.write("," * MiB)
        file.write("\n0,1\n")


def twice(name):
    return lambda workdir: 2 * os.path.getsize(os.path.join(workdir, name)) + CONSTANT


REFUSED_DOCUMENT = "the asset's animation data takes more memory than envhost gives an asset of"
OUT_OF_MEMORY = "envhost: error: out of memory"
# Either answer a process short of memory may give: the tool's out-of-memory error or the refusal.
CLEAN = {1: OUT_OF_MEMORY, 2: REFUSED_DOCUMENT}
CASES = {
    # name: (input file, limit, exit code or CLEAN, what standard error must hold, or a check of it
    # that answers a failure or None)
    "import_thirty_buffers_of_one_file": ("thirty-buffers.gltf", twice("thirty-buffers.gltf"), 0, None),
    "import_empty_arrays": ("empty-arrays.gltf", twice("empty-arrays.gltf"), 2, REFUSED_DOCUMENT),
    "import_numbers": ("numbers.gltf", twice("numbers.gltf"), 2, REFUSED_DOCUMENT),
    "import_numbers_under_ulimit_400000": ("numbers.gltf", lambda workdir: 400000 * 1024, 2, REFUSED_DOCUMENT),
    "import_min_numbers_under_ulimit_60000": ("min-numbers.gltf", lambda workdir: 60000 * 1024, CLEAN, None),
    "import_min_numbers_under_ulimit_100000": ("min-numbers.gltf", lambda workdir: 100000 * 1024, CLEAN, None),
    "import_extras_objects_under_ulimit_60000": ("extras-objects.gltf", lambda workdir: 60000 * 1024, CLEAN, None),
    "import_empty_objects": ("empty-objects.gltf", twice("empty-objects.gltf"), 2, REFUSED_DOCUMENT),
    "import_csv_header_of_commas": ("commas.csv", twice("commas.csv"), 2,
                                    "commas.csv:1: the header is not a key CSV's: 104857601 columns"),
    "import_curve_too_large_for_a_curve_file": (
        "too-large-curve.glb", twice("too-large-curve.glb"), 2,
        "too-large-curve.glb: the curve of 15500000 keys takes 1111634264 bytes as a curve file, more than the 1 GiB"),
    "import_more_samples_than_a_curve_file_holds": (
        "sparse-samples.gltf", twice("sparse-samples.gltf"), 2,
        "sparse-samples.gltf: animation 0, sampler 0: 33554432 times make at least 33554432 keys, more than a "
        "curve file can hold (at most 22369621 keys in 1 GiB)"),
    "import_csv_too_large_for_a_curve_file": ("short-rows.csv", twice("short-rows.csv"), 2,
                                              refused_at_the_passing_row),
    # The curve's file, its envelope and its keys, the asset never made.
    "export_glb_larger_than_import_reads": (
        None, lambda workdir: 1536 * MiB, 2,
        "<stdin>: the asset of 7500000 keys takes at least 270000072 bytes, more than the 256 MiB that a file to "
        "import may hold, so envhost could not import it back"),
}


def curve_text(keys):
    """A curve file of `keys` linear keys at frames 0, 1, 2, ..., in pieces."""
    yield b'{"keys": ['
    for first in range(0, keys, 65536):
        yield ("," if first else "").encode() + ",".join(
            '{"frame":%d,"value":0,"type":"linear"}' % k for k in range(first, min(keys, first + 65536))).encode()
    yield b"]}\n"


# Commands other than importing the case's input: (arguments after envhost, standard input's pieces).
PIPED = {
    "export_glb_larger_than_import_reads": (["export", "-", "--format", "glb"], lambda: curve_text(7500000)),
}


def run(name, envhost, workdir):
    input_name, goal, expected_exit, expected_error = CASES[name]
    limit = goal(workdir)
    output = os.path.join(workdir, name + ".out")
    arguments, pieces = PIPED.get(name, (["import", os.path.join(workdir, input_name or "")], None))
    command = [envhost] + arguments + ["-o", output]
    if os.path.exists(output):
        os.remove(output)

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    process = subprocess.Popen(command, stdin=subprocess.PIPE if pieces else subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limited)
    if pieces:
        try:
            for piece in pieces():
                process.stdin.write(piece)
            process.stdin.close()
        except BrokenPipeError:
            pass
    err = process.stderr.read().decode("utf-8", "replace")
    process.wait(timeout=120)
    result = process
    failures = []
    if expected_exit is CLEAN:
        expected_exit = result.returncode if result.returncode in CLEAN else 1
        expected_error = CLEAN[expected_exit]
    if result.returncode != expected_exit:
        failures.append("exit code %d, expected %d" % (result.returncode, expected_exit))
    if callable(expected_error):
        failures += [failure for failure in [expected_error(err)] if failure]
    elif expected_error and expected_error not in err:
        failures.append("standard error lacks: %s" % expected_error)
    if expected_exit == 0 and err:
        failures.append("standard error under the goal")
    if expected_exit != 0 and os.path.exists(output):
        failures.append("a refused input left an output")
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
        make(sys.argv[2])
        return 0
    name, envhost, workdir = sys.argv[1:4]
    if "--sanitized" in sys.argv[4:]:
        print("skipped: the sanitizer reserves far more address space than any limit of these goals")
        return 77
    return run(name, envhost, workdir)


if __name__ == "__main__":
    sys.exit(main())
