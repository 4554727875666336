#!/usr/bin/env python3
"""End-to-end checks of what envhost writes: every output failing to be written (a missing
folder, a path under a file, a full device, a file size limit, a folder as the target, a full
standard output), a symbolic link as the target, pipes through standard input and output, an
interrupted write, a bare call, and plots of several curves.

Usage: check_outputs.py SCENARIO ENVHOST EXAMPLES WORK
SCENARIO is one of the functions named in SCENARIOS below; WORK is a scratch folder of its own.
"""
import json
import os
import pty
import resource
import select
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


class Checks:
    def __init__(self, envhost, examples, work):
        self.envhost, self.examples, self.work = envhost, examples, work
        self.failures = []
        self.ramp = os.path.join(examples, "ramp.json")
        self.demo = os.path.join(examples, "demo-curve.json")

    def path(self, *names):
        return os.path.join(self.work, *names)

    def run(self, args, stdin=None, stdout=subprocess.PIPE, fsize=None, cwd=None):
        def limit():
            if fsize is not None:
                # Writing past the limit then fails with EFBIG, also for root, as a full disk would.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
        result = subprocess.run([self.envhost] + args, stdin=stdin if stdin is not None else subprocess.DEVNULL,
                                stdout=stdout, stderr=subprocess.PIPE, preexec_fn=limit, cwd=cwd, timeout=120)
        return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)

    def listing(self, folder=None):
        return sorted(os.listdir(folder or self.work))


def write_text(path, text):
    with open(path, "w") as file:
        file.write(text)


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def big_curve(path, keys=1000):
    curve = {"keys": [{"frame": i, "value": i % 7, "type": "hermite"} for i in range(keys)]}
    write_text(path, json.dumps(curve))


# The outputs that write a file: the command before its target, and the message's start. Each
# writes more than 4096 bytes, the file size limit of the failing cases.
def file_outputs(c):
    big = c.path("big.json")
    big_curve(big)
    keys = c.path("keys.csv")
    code, _, err = c.run(["export", big, "--format", "csv", "--keys", "-o", keys])
    c.expect(code == 0, "export --keys: exit %d: %s" % (code, err))
    return {
        "plot": (["plot", c.ramp, "-o"], "cannot write"),
        "sample": (["sample", c.ramp, "--step", "0.001", "-o"], "cannot write"),
        "save": (["save", big, "-o"], "cannot save project file"),
        "export": (["export", big, "--format", "glb", "-o"], "cannot write"),
        "import": (["import", keys, "-o"], "cannot write"),
    }


def failed_writes(c):
    """Each output that cannot be written says why, exits 1, keeps the old file and leaves no
    temporary file."""
    outputs = file_outputs(c)
    os.mkdir(c.path("folder"))
    write_text(c.path("plain"), "plain")
    for name, (command, start) in outputs.items():
        old = c.path("old-" + name)
        write_text(old, "old")
        cases = [
            (c.path("missing", "out"), None, "cannot create a temporary file beside it: No such file or directory"),
            (c.path("plain", "out"), None, "cannot create a temporary file beside it: Not a directory"),
            (c.path("folder"), None, "it is a folder, not a file"),
            (c.path("folder") + "/", None, "the name ends with '/', so it names a folder, not a file"),
            ("/dev/full", None, "cannot write it: No space left on device"),
            (old, 4096, "cannot write the temporary file: File too large"),
        ]
        for target, fsize, reason in cases:
            before = c.listing()
            code, _, err = c.run(command + [target], fsize=fsize)
            expected = "envhost: error: %s '%s': %s\n" % (start, target, reason)
            c.expect(code == 1, "%s -o %s: exit %d, expected 1" % (name, target, code))
            c.expect(err == expected, "%s -o %s: stderr %r, expected %r" % (name, target, err, expected))
            c.expect(c.listing() == before, "%s -o %s: the folder changed: %r" % (name, target, c.listing()))
            c.expect(read_bytes(old) == b"old", "%s -o %s: the old file changed" % (name, target))
            c.expect(c.listing(c.path("folder")) == [], "%s -o %s: the folder target changed" % (name, target))


def failed_standard_output(c):
    """Standard output that cannot take the output (a full device) ends in exit 1 and the
    system's reason, for every command that writes it."""
    project = c.path("ramp.tov")
    code, _, err = c.run(["save", c.ramp, "-o", project])
    c.expect(code == 0, "save: exit %d: %s" % (code, err))
    commands = [
        ["plot", c.ramp, "-o", "-"],
        ["sample", c.ramp, "--step", "0.001"],
        ["sample", c.ramp, "--step", "0.001", "-o", "-"],
        ["save", c.ramp, "-o", "-"],
        ["export", c.ramp, "--format", "csv", "--step", "0.001", "-o", "-"],
        ["eval", c.ramp, "1", "2"],
        ["eval", "--explain", c.ramp, "1"],
        ["show", project],
        ["blocks", project],
        ["check", project],
        ["modules"],
        ["--help"],
    ]
    with open("/dev/full", "wb") as full:
        for command in commands:
            code, _, err = c.run(command, stdout=full)
            expected = "envhost: error: cannot write to standard output: No space left on device\n"
            c.expect(code == 1, "%s: exit %d, expected 1" % (command, code))
            c.expect(err == expected, "%s: stderr %r" % (command, err))


def failed_demo(c):
    """The demo's files are written as every other output: a file size limit stops the plot,
    and nothing partial is left in the folder."""
    folder = c.path("demo")
    code, _, err = c.run(["demo", "-o", folder], fsize=4096)
    plot = os.path.join(folder, "demo-plot.svg")
    expected = "envhost: error: cannot write '%s': cannot write the temporary file: File too large\n" % plot
    c.expect(code == 1, "demo: exit %d, expected 1" % code)
    c.expect(err == expected, "demo: stderr %r, expected %r" % (err, expected))
    c.expect(c.listing(folder) == [], "demo: the folder holds %r" % c.listing(folder))


def symbolic_links(c):
    """A symbolic link as the target stays a link, and the file it points at is replaced."""
    os.mkdir(c.path("real"))
    for name, (command, _) in file_outputs(c).items():
        target = c.path("real", name + ".out")
        link = c.path(name + "-link")
        write_text(target, "old")
        os.symlink(os.path.join("real", name + ".out"), link)
        code, _, err = c.run(command + [link])
        c.expect(code == 0, "%s -o link: exit %d: %s" % (name, code, err))
        c.expect(os.path.islink(link), "%s -o link: the link is gone" % name)
        c.expect(read_bytes(target) != b"old", "%s -o link: the file it points at was not replaced" % name)
        c.expect(not any("envhost-tmp" in n for n in c.listing(c.path("real"))),
                 "%s -o link: a temporary file is left: %r" % (name, c.listing(c.path("real"))))
    os.symlink("nowhere", c.path("dangling"))
    code, _, err = c.run(["plot", c.ramp, "-o", c.path("dangling")])
    c.expect(code == 1 and "it is a symbolic link to a file that does not exist" in err,
             "plot -o dangling link: exit %d, %r" % (code, err))
    c.expect(not os.path.exists(c.path("nowhere")), "plot -o dangling link made the file it points at")


def pipes(c):
    """`-` for standard input and output: what goes through a pipe is what a file holds."""
    code, project, err = c.run(["save", c.ramp, c.demo, "-o", "-"])
    c.expect(code == 0 and project.startswith(b"TOVPROJ\x1a"), "save -o -: exit %d: %s" % (code, err))
    saved = c.path("two.tov")
    c.run(["save", c.ramp, c.demo, "-o", saved])
    c.expect(read_bytes(saved) == project, "save -o - differs from save -o FILE")

    stdin = c.path("two-stdin.tov")
    with open(stdin, "wb") as file:
        file.write(project)

    def from_stdin(args):
        with open(stdin, "rb") as file:
            return c.run(args, stdin=file)

    for record, curve in (("0", c.ramp), ("1", c.demo)):
        code, out, err = from_stdin(["show", "-", "--record", record])
        c.expect(code == 0 and out == read_bytes(curve), "save -o - | show - --record %s: %d %s" % (record, code, err))
    code, out, _ = from_stdin(["blocks", "-"])
    c.expect(out.startswith(b"project file '<stdin>': version 1, 2 records\n"), "blocks -: %r" % out[:80])
    code, out, _ = from_stdin(["check", "-"])
    c.expect(code == 0 and b"no damage found" in out, "check -: %d %r" % (code, out[-40:]))
    code, out, err = from_stdin(["eval", "--no-header", "-", "15", "--record", "1"])
    c.expect(out == b"15,2.775\n", "eval - --record 1: %r %s" % (out, err))

    code, out, _ = c.run(["sample", c.ramp, "--step", "2.5"])
    code, piped, _ = c.run(["sample", c.ramp, "--step", "2.5", "-o", "-"])
    c.run(["sample", c.ramp, "--step", "2.5", "-o", c.path("ramp.csv")])
    c.expect(out == piped == read_bytes(c.path("ramp.csv")), "sample: standard output, -o - and -o FILE differ")
    code, piped, _ = c.run(["plot", c.demo, "-o", "-", "--title", "t"])
    c.run(["plot", c.demo, "-o", c.path("demo.svg"), "--title", "t"])
    c.expect(piped == read_bytes(c.path("demo.svg")), "plot -o - differs from plot -o FILE")

    with open(c.ramp, "rb") as file:
        code, out, err = c.run(["save", "-", "-o", "-"], stdin=file)
    _, expected, _ = c.run(["save", c.ramp, "-o", "-"])
    c.expect(code == 0 and out == expected, "save - -o -: %d %s" % (code, err))


def terminals(c):
    """A project file is never written to a terminal nor read from one: both are refused at
    once with exit 2."""
    leader, follower = pty.openpty()
    try:
        code, _, err = c.run(["save", c.ramp, "-o", "-"], stdout=follower)
        c.expect(code == 2 and err == "envhost: error: a project file is binary and standard output is a terminal: "
                 "redirect it (> FILE) or give -o FILE\n", "save -o - onto a terminal: %d %r" % (code, err))
        written = select.select([leader], [], [], 0)[0]
        c.expect(not written, "save -o - wrote to the terminal")
        for command in (["show", "-"], ["eval", "-", "1", "--record", "0"]):
            code, _, err = c.run(command, stdin=follower)
            c.expect(code == 2 and err == "envhost: error: cannot read project file '<stdin>': standard input is a "
                     "terminal; give it a project file with '<' or a pipe\n", "%s from a terminal: %d %r" %
                     (command, code, err))
    finally:
        os.close(leader)
        os.close(follower)


def interrupted_write(c):
    """SIGINT or SIGTERM while an output is written removes the temporary file and ends the
    tool by the signal; the old file stays."""
    for number in (signal.SIGINT, signal.SIGTERM):
        target = c.path("samples.csv")
        write_text(target, "old")
        # Ten million rows: the temporary file lives for a while.
        process = subprocess.Popen([c.envhost, "sample", c.ramp, "--from", "0", "--to", "1e6", "--step", "0.1", "-o",
                                    target], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        while time.time() < deadline and process.poll() is None and not any("envhost-tmp" in n for n in c.listing()):
            time.sleep(0.001)
        temporary = [n for n in c.listing() if n.startswith(".samples.csv.envhost-tmp-")]
        c.expect(len(temporary) == 1, "no temporary file named after the target appeared: %r" % c.listing())
        process.send_signal(number)
        process.wait(60)
        c.expect(process.returncode == -number, "%s: exit %d" % (number, process.returncode))
        c.expect(c.listing() == ["samples.csv"], "%s: the folder holds %r" % (number, c.listing()))
        c.expect(read_bytes(target) == b"old", "%s: the old file changed" % number)


def bare_call(c):
    """`envhost` alone prints the help and writes nothing."""
    code, out, err = c.run([], cwd=c.work)
    c.expect(code == 0, "exit %d: %s" % (code, err))
    c.expect(out.startswith(b"envhost: the stand-alone host") and b"Usage: envhost" in out, "stdout %r" % out[:80])
    c.expect(c.listing() == [], "the folder holds %r" % c.listing())


def svg_texts(path, group):
    root = ET.parse(path).getroot()  # raises on malformed XML
    for g in root.iter(SVG + "g"):
        if g.get("id") == group:
            return [t.text for t in g.iter(SVG + "text")], root
    return None, root


def plots(c):
    """Several curves on one plot, each named; only the key types present; notes for a curve
    without keys; a legend that stays inside a narrow picture; a title that is not UTF-8."""
    # Names as given, relative to the folder the tool runs in.
    project = "two.tov"
    c.run(["save", c.ramp, c.demo, "-o", c.path(project)])
    empty = "empty.json"
    write_text(c.path(empty), '{"keys": []}')
    out = c.path("several.svg")
    code, _, err = c.run(["plot", project, empty, "-o", out], cwd=c.work)
    c.expect(code == 0, "plot several: exit %d: %s" % (code, err))
    legend, root = svg_texts(out, "legend")
    expected = [project + " record 0", project + " record 1", empty, "constant key", "linear key", "hermite key",
                empty + ": no keys: the envelope answers its stored float 0"]
    c.expect(legend == expected, "several: legend %r" % legend)
    title = root.find(SVG + "text").text
    c.expect(title == "%s record 0, %s record 1, %s" % (project, project, empty), "several: title %r" % title)

    out = c.path("ramp.svg")
    c.run(["plot", c.ramp, "-o", out])
    legend, _ = svg_texts(out, "legend")
    c.expect(legend == ["constant key", "linear key"], "ramp: legend %r" % legend)
    out = c.path("one-record.svg")
    c.run(["plot", project, "--record", "1", "-o", out], cwd=c.work)
    legend, root = svg_texts(out, "legend")
    c.expect(legend == ["constant key", "linear key", "hermite key"], "--record 1: legend %r" % legend)
    c.expect(root.find(SVG + "text").text == project + " record 1", "--record 1: title")

    out = c.path("narrow.svg")
    code, _, err = c.run(["plot", project, c.ramp, empty, "-o", out, "--width", "200", "--height", "150"],
                         cwd=c.work)
    c.expect(code == 0, "narrow: exit %d: %s" % (code, err))
    root = ET.parse(out).getroot()
    width = float(root.get("width"))
    for g in root.iter(SVG + "g"):
        if g.get("id") != "legend":
            continue
        for text in g.iter(SVG + "text"):
            # Names and notes at about 7 pixels a character: within the picture; names that are
            # too long keep their end.
            right = float(text.get("x")) + 7 * len(text.text)
            c.expect(right <= width, "narrow: %r reaches %g of %g" % (text.text, right, width))

    latin1 = os.path.join(c.work.encode(), b"caf\xe9.json")
    shutil.copy(c.ramp, latin1)
    out = c.path("latin1.svg")
    code, _, err = c.run(["plot", os.fsdecode(latin1), "-o", out])
    c.expect(code == 0, "non-UTF-8 name: exit %d: %s" % (code, err))
    title = ET.parse(out).getroot().find(SVG + "text").text
    c.expect(title == os.fsdecode(latin1).replace("\udce9", "\ufffd"), "non-UTF-8 name: title %r" % title)


SCENARIOS = {f.__name__: f for f in (failed_writes, failed_standard_output, failed_demo, symbolic_links, pipes,
                                      terminals, interrupted_write, bare_call, plots)}


def main():
    scenario, envhost, examples, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    checks = Checks(envhost, examples, work)
    try:
        SCENARIOS[scenario](checks)
    except Exception as error:  # a crash of the check itself fails the scenario with its reason
        checks.failures.append("%s: %r" % (type(error).__name__, error))
    if checks.failures:
        print("%s: %s" % (scenario, SCENARIOS[scenario].__doc__.strip()))
        print("\n".join("FAIL: " + f for f in checks.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
