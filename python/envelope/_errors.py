"""The package's exceptions, and how the C++ side's errors become them."""

import re

__all__ = ["Error", "FormatError"]


class Error(Exception):
    """A failure of the envelope package: a file that cannot be read or written, a damaged
    project file, a module that refused the work.

    ``str(error)`` is the message envhost prints for the same failure; ``hint``, when it is not
    empty, says how to put it right, as envhost's ``hint:`` line does.
    """

    def __init__(self, message, hint=""):
        super().__init__(message)
        self.hint = hint


class FormatError(Error):
    """A file whose text or bytes are not what they must be, with where the fault is:
    ``file`` (the path, or the name given to the text), and ``line`` and ``column``
    (1-based; columns count bytes), or None where the reader gives no position."""

    def __init__(self, message, hint="", file=None, line=None, column=None):
        super().__init__(message, hint)
        self.file = file
        self.line = line
        self.column = column


_POSITION = re.compile(r"^(.+?):(\d+)(?::(\d+))?: ")


def _from_tool(message, hint, kind, file=None):
    """The exception for an error of envhost's readers and writers: bad input with a position
    (file:line:column: ... or file:line: ...) and a damaged file ("format") are a FormatError,
    other bad input ("input") and failures ("failure") an Error. `file` names the file of a
    damaged one."""
    found = _POSITION.match(message) if kind != "failure" else None
    if found:
        column = int(found.group(3)) if found.group(3) else None
        return FormatError(message, hint, found.group(1), int(found.group(2)), column)
    if kind == "format":
        return FormatError(message, hint, file)
    return Error(message, hint)


# Shown as the package's own: envelope.Error, envelope.FormatError.
Error.__module__ = FormatError.__module__ = "envelope"
