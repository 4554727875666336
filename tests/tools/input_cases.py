#!/usr/bin/env python3
"""The table of inputs that envhost reads: curve files and standard input, well-formed or not,
each with the exit code and the lines that standard error must hold (whole lines, {input}
standing for the input's name as the tool prints it).

Usage: input_cases.py --list                    the names of the cases, one a line
       input_cases.py NAME ENVHOST WORKDIR      runs one case in WORKDIR

An input is bytes written into NAME.json, or one of these kinds: "folder", "fifo" (no writer),
"missing", "device" (/dev/zero), "pipe" (the bytes through a pipe named /dev/fd/N, as a shell's
process substitution gives it), "stdin" (the bytes on standard input, the file named "-"),
"sparse" (a file of `size` bytes that are not stored), "quoted" (bytes in NAME.json, named in
quotes as a file that is opened rather than read).
"""
import os
import subprocess
import sys
import threading

import make_project

RAMP = b'{"insertType": "linear", "keys": [{"frame": 0, "value": 0, "type": "linear"}, {"frame": 10, "value": 10, "type": "constant"}]}'
PROJECT = b"TOVPROJ\x1a\x01\x00\x00\x00\x00\x00\x00\x00"
# An envelope and a channel of another type (make_project.py's "known").
KNOWN = make_project.project(make_project.VARIANTS["known"]())
# An envelope without keys, as `save` stores one: no ENV1.
NO_KEYS = make_project.project([make_project.record(make_project.ENVELOPE, [
    make_project.block("CHNM", b"Envelope"), make_project.block("ITYP", bytes([2]))])])
NOT_PLOTTED = ("envhost: {input} record 1 is a channel of type 0D15EA5E-1234-4321-8000-00000000BEEF, not an "
               "envelope: not plotted")
LIN = b'"type": "linear"'
TYPES_HINT = '(expected "constant", "linear" or "hermite")'
KEY_MEMBERS = ('A key has "frame", "value" and "type", and a hermite key may have "tension", "bias" and '
               '"continuity"')


def key(frame, value=b"0", rest=LIN):
    return b'{"frame": ' + frame + b', "value": ' + value + b", " + rest + b"}"


def curve(*keys):
    return b'{"keys": [' + b", ".join(keys) + b"]}"


class Case:
    def __init__(self, data, err=(), exit=2, args=("eval", "{input}", "0"), out=None, kind=None, size=0, timeout=20,
                 stdout=None):
        self.data, self.err, self.exit, self.args, self.out = data, err, exit, args, out
        self.kind, self.size, self.timeout, self.stdout = kind, size, timeout, stdout


def error(where, what, hint=None):
    lines = ["envhost: error: {input}" + where + ": " + what]
    return lines + (["envhost: hint: " + hint] if hint else [])


CASES = {
    # Members named twice, and bytes after the document, also after a zero byte.
    "duplicate_member": Case(b'{"keys":[{"frame":0,"value":1,"type":"linear"}],"keys":[]}', error(
        ":1:49", '"keys" appears twice (first at 1:2)',
        "name each member once: the last one would silently replace the others")),
    "duplicate_key_member": Case(curve(b'{"frame": 0, "value": 1, "frame": 2, "type": "linear"}'), error(
        ":1:36", 'key 0: "frame" appears twice (first at 1:12)',
        "name each member once: the last one would silently replace the others")),
    "zero_byte_then_garbage": Case(b'{"keys":[]}\x00 garbage', error(
        ":1:12", "a zero byte after the curve's JSON text", "a curve file holds one JSON object and nothing after it")),
    "zero_byte_at_the_end": Case(b'{"keys":[]}\n\x00', error(
        ":2:1", "a zero byte after the curve's JSON text", "a curve file holds one JSON object and nothing after it")),
    "bytes_after_the_document": Case(b'{"keys":[]} {}', error(
        ":1:13", "found '{' where the end of the text should be",
        "a curve file holds one JSON object: remove what follows it")),
    "zero_bytes_on_standard_input": Case(b"\x00" * 100000, error(
        ":1:1", "a zero byte, which JSON text cannot hold", "is it a binary file? A curve file is JSON text"),
        kind="stdin"),

    # One number rule for files and the command line.
    "underflow_in_a_file": Case(curve(key(b"1e-46")), error(
        ":1:21", 'key 0: "frame" 1e-46 is too small for a float: it is not zero but would round to 0 (the smallest is '
        '1e-45)')),
    "underflow_on_the_command_line": Case(RAMP, [
        "envhost: error: '1e-46' is not a time: it is too small for a float: it is not zero but would round to 0 (the "
        "smallest is 1e-45)"], args=("eval", "{input}", "1e-46")),
    "overflow_points_at_the_number": Case(b'{"name": "1e39", "keys": [' + key(b"0", b"1e39") + b"]}", error(
        ":1:49", 'key 0: "value" 1e39 is beyond the range of a float (the largest is 3.4028235e+38)')),
    "overflow_on_the_command_line": Case(RAMP, [
        "envhost: error: '1e39' is not a time: it is beyond the range of a float (the largest is 3.4028235e+38)"],
        args=("eval", "{input}", "1e39")),
    "subnormal_in_a_file_and_on_the_command_line": Case(curve(key(b"8e-46", b"8e-46")), exit=0, out="^1e-45,1e-45$",
                                                         args=("eval", "--no-header", "{input}", "8e-46")),
    "negative_zero_integer_keeps_its_sign": Case(curve(key(b"-0", b"-0", b'"type": "constant"')), exit=0,
                                                 out="^  key 0: frame -0[.]0, value -0[.]0, constant$",
                                                 args=("eval", "--explain", "{input}", "1")),
    "negative_and_positive_zero_are_one_frame": Case(curve(key(b"0"), key(b"-0.0")), error(
        ":1:55", "key 1: frame -0.0 repeats the frame of key 0 (at 1:11)",
        "two keys cannot share a frame (0 and -0 are the same frame)")),
    "repeated_frame_after_sorting": Case(b'{"keys": [\n  ' + key(b"5") + b",\n  " + key(b"0") + b",\n  " + key(b"5.0") +
                                         b"\n]}", error(
        ":4:3", "key 2: frame 5 repeats the frame of key 0 (at 2:3)",
        "two keys cannot share a frame (0 and -0 are the same frame)")),

    # Files that are not curve files, and files that cannot be read.
    "folder": Case(None, ["envhost: error: cannot read curve file {input}: a folder, not a curve file"], kind="folder"),
    "missing_file": Case(None, ["envhost: error: cannot open curve file {input}: No such file or directory"],
                         kind="missing"),
    "device": Case(None, ["envhost: error: cannot read curve file {input}: a character device, not a curve file"],
                   kind="device"),
    # A project file's reader words a folder and a device as every input's does.
    "folder_as_a_project_file": Case(None, [
        "envhost: error: cannot read project file {input}: a folder, not a project file"], kind="folder",
        args=("show", "{input}")),
    "device_as_a_project_file": Case(None, [
        "envhost: error: cannot read project file {input}: a character device, not a project file"], kind="device",
        args=("show", "{input}")),
    "fifo_without_a_writer_reads_as_empty": Case(None, error(
        ":1:1", "the input is empty", 'a curve file holds a JSON object, at least {"keys": []}'), kind="fifo"),
    "process_substitution": Case(RAMP, exit=0, out="^5,5$", args=("eval", "--no-header", "{input}", "5"), kind="pipe"),
    "standard_input_named_in_messages": Case(b"[]", error(
        ":1:1", "the curve is not a JSON object (found an array)",
        "is it `envhost show` of several envelopes? `envhost show FILE --record N` prints one"), kind="stdin"),
    "larger_than_the_limit": Case(None, [
        "envhost: error: cannot read curve file {input}: it holds 1073741825 bytes, more than the 1 GiB that a curve "
        "file may hold"], kind="sparse", size=(1 << 30) + 1),
    "project_file": Case(PROJECT, error(
        ":1:1", "a project file, not a curve file",
        "show, check and blocks read project files; `envhost show FILE` prints its envelopes as curve files")),
    "empty_file": Case(b"", error(":1:1", "the input is empty", 'a curve file holds a JSON object, at least {"keys": []}')),
    "file_name_with_a_control_character": Case(None, [
        "envhost: error: cannot open curve file 'no\\u001Bsuch.json': No such file or directory"], kind="missing",
        args=("eval", "no\x1bsuch.json", "0")),

    # The usual slips of hand-written JSON, with a hint.
    "comment": Case(b'{"keys": [] // none\n}', error(
        ":1:13", "found '//', which is no JSON value",
        "JSON allows no comments: remove them")),
    "trailing_comma": Case(curve(key(b"0"), b""), error(
        ":1:55", "found ']' where a value should be",
        "JSON allows no comma after the last item: remove the ',' before ']'")),
    "single_quotes": Case(b"{'keys': []}", error(
        ":1:2", "found \"'keys'\", which is no JSON value",
        "JSON strings take double quotes")),
    "nan_literal": Case(curve(key(b"0", b"NaN")), error(
        ":1:33", "key 0: found 'NaN', which is no JSON value",
        "JSON has no NaN or infinity: a curve holds finite numbers")),
    "nan_string": Case(curve(key(b'"NaN"')), error(
        ":1:21", 'key 0: "frame" is not a number (found the string "NaN")',
        "JSON has no NaN or infinity: a curve holds finite numbers")),
    "missing_comma": Case(b'{"keys": [\n  {"frame": 1 "value": 2}\n]}', error(
        ":2:15", "key 0: found a string where ',' or '}' should be",
        "a ',' is missing before it")),
    "cut_short": Case(b'{"keys": [' + key(b"0"), error(
        ":1:53", "the text ends where ',' or ']' should be",
        "the JSON text ends before the curve does: is the file cut short?")),

    # What a curve says, member by member: where, which key, what, and how to fix it.
    "unknown_type": Case(curve(key(b"0"), key(b"1", b"2", b'"type": "cubic"')), [
        "envhost: error: {input}:1:88: key 1: \"type\": unknown type \"cubic\" " + TYPES_HINT]),
    "unknown_insert_type": Case(b'{"insertType": "cubic", "keys": []}', [
        "envhost: error: {input}:1:16: \"insertType\": unknown type \"cubic\" " + TYPES_HINT]),
    "missing_value": Case(b'{"keys": [\n  {"frame": 0, "type": "linear"}\n]}', error(
        ":2:3", 'key 0: "value" is missing', 'a key has "frame", "value" and "type"')),
    "missing_keys": Case(b'{"timer": "main"}', error(":1:1", '"keys" is missing',
                                                         'a curve file holds at least {"keys": []}')),
    "misspelt_member": Case(curve(b'{"fram": 0, "value": 0, "type": "linear"}'), error(
        ":1:12", 'key 0: unknown member "fram"', 'did you mean "frame"? ' + KEY_MEMBERS)),
    "member_name_with_an_escape_character": Case(b'{"keys": [], "\\u001b[31mred": 1}', error(
        ":1:14", 'unknown member "\\u001B[31mred"', 'A curve has "keys", and may have "name", "insertType" and "timer"')),
    "tcb_on_a_linear_key": Case(curve(key(b"0", b"0", LIN + b', "tension": 0.5')), error(
        ":1:54", 'key 0: "tension" belongs to hermite keys only (this key is linear)',
        'remove it, or make the key "hermite"')),
    "keys_not_an_array": Case(b'{"keys": {}}', [
        'envhost: error: {input}:1:10: "keys" is not an array (found an object)']),
    "key_not_an_object": Case(curve(key(b"0"), b"[1]"), [
        "envhost: error: {input}:1:55: key 1: is not an object (found an array)"]),
    "frame_not_a_number": Case(curve(key(b"true")), [
        'envhost: error: {input}:1:21: key 0: "frame" is not a number (found a boolean)']),
    "empty_timer": Case(b'{"timer": "", "keys": []}', error(
        ":1:11", '"timer" is empty', 'leave "timer" out for an envelope without a timer')),
    "zero_character_in_the_name": Case(b'{"name": "a\\u0000b", "keys": []}', error(
        ":1:10", '"name" holds a zero character (\\u0000)',
        "the name is kept as a C string, which ends at a zero character")),
    "name_too_long": Case(b'{"name": "' + b"n" * 4097 + b'", "keys": []}', [
        'envhost: error: {input}:1:10: "name" is 4097 bytes long, more than the 4096 of a channel\'s name']),
    # The parser's other complaints, in the tool's words.
    "number_cut_short": Case(b'{"keys": [1e]}', error(
        ":1:13", "the number '1e' is cut short: '+', '-' or a digit must follow 'e'")),
    "control_character_in_a_string": Case(b'{"name": "a\x01", "keys": []}', error(
        ":1:12", "a string holds control character U+0001 (SOH), which JSON writes as \\u0001")),
    "not_utf8": Case(b'{"timer": "\xff", "keys": []}', error(
        ":1:12", "a string holds a byte that is not UTF-8",
        "a curve file is UTF-8 text: save it as UTF-8")),
    "unusual_tcb_warned_once": Case(curve(key(b"0", b"0", b'"type": "hermite", "tension": -100, "bias": 5'),
                                          key(b"1", b"1", b'"type": "hermite", "continuity": 2')), [
        "envhost: warning: {input}:1:66: key 0: \"tension\" -100 lies outside -1 to 1 (and 2 more TCB components): "
        "the module takes it, and the curve may overshoot far beyond its keys"], exit=0),

    # Project files where curve files belong and the other way round, and reports that cannot
    # be written.
    "show_of_a_curve_file": Case(RAMP, [
        "envhost: error: cannot load project file {input}: not a project file: bad magic at offset 0 (it holds JSON "
        "text: a curve file?)",
        "envhost: hint: eval, sample, plot and save read curve files; `envhost save CURVE -o PROJECT` makes a project "
        "file of one"], args=("show", "{input}"), kind="quoted"),
    "check_of_a_curve_file_on_standard_input": Case(RAMP, [
        "envhost: error: cannot load project file '<stdin>': not a project file: bad magic at offset 0 (it holds JSON "
        "text: a curve file?)",
        "envhost: hint: eval, sample, plot and save read curve files; `envhost save CURVE -o PROJECT` makes a project "
        "file of one"], args=("check", "-"), kind="stdin"),
    "blocks_of_standard_input": Case(PROJECT, exit=0, out="^project file '<stdin>': version 1, 0 records$",
                                     args=("blocks", "-"), kind="stdin"),
    # plot and export tell a project file by its first bytes wherever it comes from; every
    # command that reads a project file takes a pipe named by a path, and reads it once (a
    # second read would find the pipe empty).
    "plot_of_a_project_file_in_a_pipe": Case(KNOWN, [NOT_PLOTTED], exit=0, args=("plot", "{input}", "-o", "-"),
                                             kind="pipe", out="^<svg "),
    "export_of_a_project_file_on_standard_input": Case(KNOWN, exit=0, args=(
        "export", "-", "--format", "csv", "--keys", "-o", "-"), kind="stdin", out="^frame,value,type"),
    "plot_of_a_project_file_without_envelopes_on_standard_input": Case(PROJECT, [
        "envhost: error: '<stdin>' holds no envelope"], args=("plot", "-", "-o", "-"), kind="stdin"),
    "show_of_a_project_file_in_a_pipe": Case(KNOWN, [
        "envhost: {input} record 1 is a channel of type 0D15EA5E-1234-4321-8000-00000000BEEF, not an envelope: not shown"],
        exit=0, args=("show", "{input}"), kind="pipe", out='"frame": 20, "value": 0.5, "type": "hermite"'),
    "check_of_a_project_file_in_a_pipe": Case(KNOWN, exit=0, args=("check", "{input}"), kind="pipe",
                                              out="^record 0: envelope, 6 blocks\n(.*\n)*no damage found$"),
    "blocks_of_a_project_file_in_a_pipe": Case(KNOWN, exit=0, args=("blocks", "{input}"), kind="pipe",
                                               out="^record 1 at offset 185, 52 bytes: type 0D15EA5E-1234-4321-8000-00000000BEEF, 1 block$"),
    "eval_of_a_record_in_a_pipe": Case(KNOWN, exit=0, args=("eval", "--no-header", "--record", "0", "{input}", "5"),
                                       kind="pipe", out="^5,0$"),
    "export_of_a_record_in_a_pipe": Case(KNOWN, exit=0, args=(
        "export", "--record", "0", "{input}", "--format", "csv", "--keys", "-o", "-"), kind="pipe",
        out="^20,0.5,hermite,0,-0.25,1,0,nan$"),
    # An export that the curve cannot make names the input, its record too, as reading errors do.
    "export_of_a_curve_without_keys": Case(b'{"keys": []}', [
        "envhost: error: {input}: the curve has no keys, so no segments to write"], kind="stdin",
        args=("export", "-", "--format", "bezier", "-o", "-")),
    "export_of_a_record_without_keys": Case(NO_KEYS, [
        "envhost: error: {input} record 0: the curve has no keys, so no animation to write"],
        args=("export", "{input}", "--format", "gltf", "-o", "-")),
    "show_into_a_full_disk": Case(PROJECT, ["envhost: error: cannot write to standard output: No space left on device"],
                                  exit=1, args=("show", "{input}"), stdout="/dev/full"),
    "blocks_into_a_full_disk": Case(PROJECT, ["envhost: error: cannot write to standard output: No space left on device"],
                                    exit=1, args=("blocks", "--json", "{input}"), stdout="/dev/full"),
    "check_into_a_full_disk": Case(PROJECT, ["envhost: error: cannot write to standard output: No space left on device"],
                                   exit=1, args=("check", "{input}"), stdout="/dev/full"),
}


def prepare(case, name, workdir):
    """Makes the input; answers the argument that names it, the name the tool prints, and what
    to clean up or feed."""
    path = os.path.join(workdir, name + ".json")
    if os.path.isdir(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)
    shown = "'%s.json'" % name
    if case.kind == "folder":
        os.mkdir(path)
    elif case.kind == "fifo":
        os.mkfifo(path)
        shown = name + ".json"
    elif case.kind == "missing":
        pass
    elif case.kind == "device":
        return "/dev/zero", "'/dev/zero'"
    elif case.kind == "stdin":
        return "-", "<stdin>"
    elif case.kind == "pipe":
        return None, None
    elif case.kind == "sparse":
        with open(path, "wb") as file:
            file.truncate(case.size)
    else:
        with open(path, "wb") as file:
            file.write(case.data)
        if case.kind != "quoted":
            shown = name + ".json"
    return name + ".json", shown


def run(name, envhost, workdir):
    case = CASES[name]
    argument, shown = prepare(case, name, workdir)
    stdin = subprocess.DEVNULL
    feeder = None
    pass_fds = ()
    if case.kind == "stdin":
        stdin = subprocess.PIPE
    if case.kind == "pipe":
        read_end, write_end = os.pipe()
        argument, shown = "/dev/fd/%d" % read_end, "/dev/fd/%d" % read_end
        pass_fds = (read_end,)

        def feed():
            with os.fdopen(write_end, "wb") as pipe:
                pipe.write(case.data)
        feeder = threading.Thread(target=feed)
    command = [envhost] + [a.replace("{input}", argument) for a in case.args]
    stdout = open(case.stdout, "wb") if case.stdout else subprocess.PIPE
    process = subprocess.Popen(command, cwd=workdir, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                               pass_fds=pass_fds)
    if feeder:
        os.close(read_end)
        feeder.start()
    try:
        out, err = process.communicate(case.data if case.kind == "stdin" else None, timeout=case.timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        print("FAIL %s: no answer within %d s" % (name, case.timeout))
        return 1
    finally:
        if feeder:
            feeder.join()
    out, err = (out or b"").decode("utf-8", "replace"), err.decode("utf-8", "replace")
    failures = []
    if process.returncode != case.exit:
        failures.append("exit code %d, expected %d" % (process.returncode, case.exit))
    lines = err.splitlines()
    for expected in case.err:
        expected = expected.replace("{input}", shown)
        if expected not in lines:
            failures.append("standard error lacks the line: %s" % expected)
    if case.exit == 0 and len(lines) != len(case.err):
        failures.append("standard error holds %d lines, expected %d" % (len(lines), len(case.err)))
    if case.out is not None:
        import re
        if not re.search(case.out, out, re.MULTILINE):
            failures.append("standard output lacks /%s/" % case.out)
    if failures:
        print("command: %s" % " ".join(command))
        print("---- standard output ----\n%s---- standard error ----\n%s" % (out, err))
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    name, envhost, workdir = sys.argv[1:4]
    os.makedirs(workdir, exist_ok=True)
    return run(name, envhost, workdir)


if __name__ == "__main__":
    sys.exit(main())
