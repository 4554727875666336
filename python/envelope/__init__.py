"""Curves of the envelope channel module, with numpy arrays in and out.

The package drives the real module as a host does: the module file ships inside the package
(``envelope/modules/``) and is loaded through the host core, as envhost loads it; every curve is
an envelope that the module made.

    >>> import envelope
    >>> curve = envelope.Curve.from_arrays([0, 10, 20], [0.0, 1.0, 0.5])
    >>> curve(5.0)                      # a float
    >>> curve(numpy.linspace(0, 20))    # a float32 array of the same shape
    >>> envelope.write_project("out.tov", [curve])

Errors are ``envelope.Error`` and its subclass ``envelope.FormatError`` (bad files, with file,
line and column), ``ValueError`` and ``TypeError`` for bad arguments, ``IndexError`` for a key
that is not there.
"""

import collections.abc as _abc
import json as _json
import os as _os

from ._errors import Error, FormatError
from . import _envelope

_envelope._open(_os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "modules"))

from ._envelope import (  # noqa: E402  (the module must be loaded first)
    Curve,
    Key,
    Keys,
    curves_from_bytes,
    fit,
    import_file,
    project_bytes,
    read_curve,
    read_project,
    write_curve,
    write_project,
)

_abc.Sequence.register(Keys)
Keys.index, Keys.count = _abc.Sequence.index, _abc.Sequence.count  # by the views' equality
for _type in (Curve, Key, Keys):
    _type.__module__ = __name__  # help() and repr name them envelope.Curve, not the extension's

__version__ = "1.0.0"

__all__ = [
    "Curve",
    "Error",
    "FormatError",
    "Key",
    "Keys",
    "check",
    "curves_from_bytes",
    "fit",
    "import_file",
    "project_bytes",
    "read_curve",
    "read_project",
    "write_curve",
    "write_project",
]


def _curve_from_state(state, timer=None):
    """The curve of a pickled state (Curve.__reduce__): its project file bytes, and the timer of a
    curve without keys, which the bytes cannot hold."""
    return _envelope._curve_from_state(state, timer)


def check(path):
    """The damage report of a project file, as data: what envhost check --json reports.

    A dict with ``file``, ``records`` (per record: ``record``, ``type``, ``envelope``,
    ``blocks``, ``findings``, a list of dicts with ``kind`` ('problem', 'unusual' or 'note'),
    ``block`` and ``text``, and ``load``, what loading it answered), ``problems`` and
    ``unusual`` (their counts). Changes nothing; a file that is no project file raises
    FormatError.
    """
    return _json.loads(_envelope._check_report(_os.fspath(path)))
