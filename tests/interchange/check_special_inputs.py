#!/usr/bin/env python3
"""import and export on inputs that are no plain files, and on file names that are not UTF-8
(POSIX only):

- a FIFO without a writer, given to import and to export, and named by an asset's buffer URI:
  each answers at once (a FIFO reads as empty; a buffer must be a regular file), never waits;
- a pipe (as a shell's <(...) gives one) exported: read once, its first bytes not lost;
- a project file on standard input exported with --record, as eval reads one;
- an asset in the current folder whose buffer file is named "-": that file, not standard input;
- buffer files reached through symbolic links: refused when a link leads out of the asset's
  folder (to a file, to a folder, or one link after another), read when it stays inside or
  when the asset's folder is itself reached through a link;
- a buffer file's link swapped back and forth between a file inside the folder and one outside
  while import runs again and again: never is the outside file read (its check once came before
  the open, so a link swapped between them let that file through, in about 3 of 100 runs);
- a curve file whose name is not UTF-8 exported to glTF and GLB: valid JSON, the name with
  U+FFFD.

Usage: check_special_inputs.py ENVHOST WORK_DIR RAMP.json
"""
import json
import os
import struct
import subprocess
import sys

TIMEOUT = 30  # seconds; every case answers at once


def check_links(run, failures, asset, links):
    import shutil
    shutil.rmtree(links, ignore_errors=True)
    outside = os.path.join(links, "outside")
    sub = os.path.join(links, "sub")
    os.makedirs(os.path.join(outside, "deeper"))
    os.makedirs(os.path.join(sub, "inner"))
    floats = struct.pack("<4f", 0, 10, 1, 2)
    for folder in (outside, os.path.join(outside, "deeper"), os.path.join(sub, "inner")):
        with open(os.path.join(folder, "secret.bin"), "wb") as file:
            file.write(floats)
    os.symlink(outside, os.path.join(sub, "out"))                           # a folder outside
    os.symlink(os.path.join(outside, "secret.bin"), os.path.join(sub, "link.bin"))  # a file outside
    os.symlink("out", os.path.join(sub, "hop"))                             # a link to a link outside
    os.symlink("inner", os.path.join(sub, "in"))                            # a folder inside
    os.symlink("inner/secret.bin", os.path.join(sub, "near.bin"))           # a file inside
    os.symlink(sub, os.path.join(links, "via"))                             # the asset's folder itself
    cases = [("out/secret.bin", "sub", 2), ("link.bin", "sub", 2), ("hop/deeper/secret.bin", "sub", 2),
             ("in/secret.bin", "sub", 0), ("near.bin", "sub", 0), ("inner/secret.bin", "via", 0)]
    for uri, folder, expected_exit in cases:
        asset["buffers"][0]["uri"] = uri
        path = os.path.join(links, folder, "x.gltf")
        with open(path, "w") as file:
            json.dump(asset, file)
        err = "outside the asset's folder" if expected_exit else None
        keys = run(["import", path, "-o", "-"], expected_exit, err)
        if expected_exit == 0 and keys is not None and b'"frame": 240, "value": 2' not in keys:
            failures.append("import of %s through %s: %r" % (uri, folder, keys))
        if expected_exit and keys:
            failures.append("import of %s wrote %r" % (uri, keys))


def check_swapped_link(envhost, failures, asset, work, runs=400):
    """Imports the asset while another thread swaps its buffer's link between a file inside the
    folder and one outside: the outside file's values (7 and 8) never come out."""
    import shutil
    import threading
    shutil.rmtree(work, ignore_errors=True)
    inner = os.path.join(work, "sub", "inner")
    outside = os.path.join(work, "outside")
    os.makedirs(inner)
    os.makedirs(outside)
    for folder, values in ((inner, (1, 2)), (outside, (7, 8))):
        with open(os.path.join(folder, "values.bin"), "wb") as file:
            file.write(struct.pack("<4f", 0, 10, *values))
    asset = dict(asset, buffers=[{"byteLength": 16, "uri": "swapped.bin"}])
    path = os.path.join(work, "sub", "x.gltf")
    with open(path, "w") as file:
        json.dump(asset, file)
    link = os.path.join(work, "sub", "swapped.bin")
    staged = link + ".new"
    targets = [os.path.join(inner, "values.bin"), os.path.join(outside, "values.bin")]
    os.symlink(targets[0], link)
    done = threading.Event()

    def swap():
        turn = 0
        while not done.is_set():
            turn ^= 1
            if os.path.lexists(staged):
                os.remove(staged)
            os.symlink(targets[turn], staged)
            os.rename(staged, link)
    swapper = threading.Thread(target=swap)
    swapper.start()
    read = {"inside": 0, "outside": 0, "refused": 0}
    try:
        for _ in range(runs):
            result = subprocess.run([envhost, "import", path, "-o", "-"], capture_output=True, timeout=TIMEOUT)
            if b'"value": 7' in result.stdout:
                read["outside"] += 1
            elif result.returncode == 0:
                read["inside"] += 1
            elif result.returncode == 2 and b"buffer 0: '" in result.stderr:
                read["refused"] += 1
            else:
                failures.append("import while its link is swapped: exit %d: %r" % (result.returncode, result.stderr))
                break
    finally:
        done.set()
        swapper.join()
    if read["outside"]:
        failures.append("import while its buffer's link is swapped read the file outside the folder: %r" % read)


def main():
    envhost, work, ramp = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    failures = []

    def run(args, expected_exit, err_part=None, stdin=None, pass_fds=(), cwd=None):
        try:
            result = subprocess.run([envhost] + args, input=stdin, capture_output=True, timeout=TIMEOUT,
                                    pass_fds=pass_fds, cwd=cwd)
        except subprocess.TimeoutExpired:
            failures.append("%s: no answer within %d s" % (" ".join(args), TIMEOUT))
            return None
        err = result.stderr.decode("utf-8", "replace")
        if result.returncode != expected_exit:
            failures.append("%s: exit %d, expected %d: %s" % (" ".join(args), result.returncode, expected_exit, err))
        elif err_part and err_part not in err:
            failures.append("%s: standard error lacks %r: %s" % (" ".join(args), err_part, err))
        return result.stdout

    fifo = os.path.join(work, "no-writer.fifo")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    run(["import", fifo, "-o", "-"], 2, "no header line")
    run(["export", fifo, "--format", "csv", "-o", "-"], 2, "the input is empty")
    asset = os.path.join(work, "fifo-buffer.gltf")
    with open(asset, "w") as file:
        json.dump({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 16, "uri": "no-writer.fifo"}],
                   "bufferViews": [{"buffer": 0, "byteLength": 16}],
                   "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR"},
                                 {"bufferView": 0, "byteOffset": 8, "componentType": 5126, "count": 2,
                                  "type": "SCALAR"}],
                   "animations": [{"samplers": [{"input": 0, "output": 1}],
                                   "channels": [{"sampler": 0, "target": {"node": 0, "path": "weights"}}]}]}, file)
    run(["import", asset, "-o", "-"], 2, "buffer 0: '%s' is not a regular file" % fifo)

    # The same asset with its buffer in a file named "-" beside it, read from the current folder
    # while standard input holds other bytes.
    with open(asset) as file:
        dashed = json.load(file)
    dashed["buffers"][0]["uri"] = "-"
    dash_folder = os.path.join(work, "dash")
    os.makedirs(dash_folder, exist_ok=True)
    with open(os.path.join(dash_folder, "dash.gltf"), "w") as file:
        json.dump(dashed, file)
    with open(os.path.join(dash_folder, "-"), "wb") as file:
        file.write(struct.pack("<4f", 0, 10, 1, 2))
    keys = run(["import", "dash.gltf", "-o", "-"], 0, stdin=b"not the buffer", cwd=dash_folder)
    if keys is not None and b'"frame": 240, "value": 2' not in keys:
        failures.append("import of a buffer named '-': %r" % keys)

    # Symbolic links on the way to a buffer file: the file the system reaches decides.
    check_links(run, failures, dashed, os.path.join(work, "links"))
    check_swapped_link(envhost, failures, dashed, os.path.join(work, "swapped"))

    # A pipe, as /dev/fd/N: the curve's bytes are read once.
    with open(ramp, "rb") as file:
        ramp_bytes = file.read()
    expected = run(["export", ramp, "--format", "csv", "--keys", "-o", "-"], 0)
    read_end, write_end = os.pipe()
    with os.fdopen(write_end, "wb") as writer:
        writer.write(ramp_bytes)
    piped = run(["export", "/dev/fd/%d" % read_end, "--format", "csv", "--keys", "-o", "-"], 0, pass_fds=(read_end,))
    os.close(read_end)
    if piped is not None and piped != expected:
        failures.append("export of a pipe differs from export of the file: %r" % piped)

    # A project on standard input, with --record.
    project = os.path.join(work, "ramp.tov")
    run(["save", ramp, "-o", project], 0)
    with open(project, "rb") as file:
        from_stdin = run(["export", "-", "--record", "0", "--format", "csv", "--keys", "-o", "-"], 0, stdin=file.read())
    if from_stdin is not None and from_stdin != expected:
        failures.append("export of a project on standard input differs: %r" % from_stdin)

    # A file name that is not UTF-8.
    odd = os.path.join(os.fsencode(work), b"curve-\xff.json")
    with open(odd, "wb") as file:
        file.write(ramp_bytes)
    for container in ("gltf", "glb"):
        out = run(["export", os.fsdecode(odd), "--format", container, "-o", "-"], 0)
        if not out:
            continue
        if container == "glb":
            (json_length,) = struct.unpack_from("<I", out, 12)
            out = out[20:20 + json_length]
        try:
            name = json.loads(out.decode("utf-8"))["animations"][0]["name"]
            if name != "curve-\ufffd":
                failures.append("%s: animation named %r" % (container, name))
        except (UnicodeDecodeError, ValueError, KeyError) as error:
            failures.append("%s: not valid JSON in UTF-8: %s" % (container, error))

    for failure in failures:
        print("FAIL: " + failure)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
