#!/usr/bin/env python3
"""Runs the envhost commands of the README and the docs as they are written, as a new user
would from the repository's root on a fresh clone.

Usage: check_documented_commands.py BIN_DIR REPO WORK_DIR DOC.md...

Each document gets a scratch folder of its own holding a copy of examples/ and of the built
tool as build/release/bin (envhost, the module and the host's libraries), with that folder on
the PATH. Its commands then run in document order, so a command may use what an earlier one
wrote, as a reader following the page would:

- a line of a ```sh block that starts with `envhost` or `build/release/bin/envhost` must exit
  with 0 (the comment after `#` is not part of it);
- a `$ envhost ...` line of a plain ``` block is a transcript: what the command prints (standard
  output, then standard error) must be the lines that follow it, where a line `...` stands for
  any number of lines and the scratch folder's path is shown relative to it.
"""
import os
import re
import shutil
import subprocess
import sys

HOST_FILES = re.compile(r"^(envhost|.*\.so)$")
COMMAND = re.compile(r"^(envhost|build/release/bin/envhost)( |$)")


def blocks(text):
    """The fenced blocks of a Markdown text: (language, lines)."""
    found, language, lines = [], None, None
    for line in text.splitlines():
        if line.startswith("```"):
            if lines is None:
                language, lines = line[3:].strip(), []
            else:
                found.append((language, lines))
                lines = None
        elif lines is not None:
            lines.append(line)
    return found


def without_comment(line):
    """The command without a trailing `# ...` comment (none of the commands quote a '#')."""
    return re.sub(r"\s+#.*$", "", line).rstrip()


def steps(text):
    """(command, expected lines or None) in document order."""
    found = []
    for language, lines in blocks(text):
        if language == "sh":
            found += [(without_comment(line), None) for line in lines if COMMAND.match(line)]
        elif language == "":
            for i, line in enumerate(lines):
                if line.startswith("$ envhost"):
                    rest = lines[i + 1:]
                    end = next((j for j, later in enumerate(rest) if later.startswith("$ ")), len(rest))
                    found.append((line[2:], rest[:end]))
    return found


def pattern_of(expected):
    parts = [r"(?:.*\n)*?" if line.strip() == "..." else re.escape(line) + r"\n" for line in expected]
    return re.compile("".join(parts) + r"\Z")


def prepare(bin_dir, repo, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(os.path.join(repo, "examples"), os.path.join(scratch, "examples"))
    tool_dir = os.path.join(scratch, "build", "release", "bin")
    os.makedirs(tool_dir)
    for name in os.listdir(bin_dir):
        if HOST_FILES.match(name):
            shutil.copy2(os.path.join(bin_dir, name), tool_dir)
    return tool_dir


def run_document(bin_dir, repo, work, doc):
    scratch = os.path.join(work, os.path.basename(doc).replace(".md", ""))
    tool_dir = prepare(bin_dir, repo, scratch)
    env = dict(os.environ, PATH=tool_dir + os.pathsep + os.environ.get("PATH", ""))
    env.pop("ENVHOST_MODULES", None)
    failures, count = [], 0
    with open(doc, encoding="utf-8") as file:
        text = file.read()
    for command, expected in steps(text):
        count += 1
        result = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=scratch, env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        out = (result.stdout + result.stderr).decode("utf-8", "replace").replace(scratch + os.sep, "")
        where = "%s: %s" % (os.path.basename(doc), command)
        if expected is None:
            if result.returncode != 0:
                failures.append("%s\n  exit code %d\n%s" % (where, result.returncode, out))
        elif not pattern_of(expected).match(out):
            failures.append("%s\n  printed:\n%s  documented:\n%s" % (where, out, "\n".join(expected)))
    return count, failures


def main():
    bin_dir, repo, work, docs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    failures, count = [], 0
    for doc in docs:
        ran, failed = run_document(bin_dir, repo, work, doc)
        if ran == 0:
            failed.append("%s: no envhost command found" % doc)
        count += ran
        failures += failed
    for failure in failures:
        print("FAIL: " + failure)
    print("%d documented commands run, %d failed" % (count, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
