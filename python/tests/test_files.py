import json
import os
import pickle
import re
import struct
import subprocess
import sys
import warnings

import numpy as np
import pytest

import envelope
from conftest import EXAMPLE_CURVES, EXAMPLES, random_arrays


def test_write_project_writes_what_envhost_save_writes(envhost, tmp_path):
    curves = [envelope.read_curve(str(p)) for p in EXAMPLE_CURVES]
    randoms = [envelope.Curve.from_arrays(**random_arrays(np.random.default_rng(s), 30)) for s in range(2)]
    randoms[0].name = "random"
    sources = []
    for i, curve in enumerate(randoms):
        sources.append(tmp_path / f"random{i}.json")
        envelope.write_curve(str(sources[-1]), curve)
    envhost.run("save", *EXAMPLE_CURVES, *sources, "-o", tmp_path / "envhost.tov")
    envelope.write_project(str(tmp_path / "package.tov"), curves + randoms)
    expected = (tmp_path / "envhost.tov").read_bytes()
    assert (tmp_path / "package.tov").read_bytes() == expected
    assert envelope.project_bytes(curves + randoms) == expected
    assert not list(tmp_path.glob(".*-tmp-*"))  # neither envhost nor the package left a temporary file


def test_projects_and_curve_files_come_back_as_envhost_shows_them(envhost, tmp_path):
    project = tmp_path / "p.tov"
    envhost.run("save", *EXAMPLE_CURVES, "-o", project)
    curves = envelope.read_project(str(project))
    assert len(curves) == len(EXAMPLE_CURVES)
    for record, curve in enumerate(curves):
        shown = envhost.run("show", project, "--record", record).stdout.decode()
        assert curve.to_json() == shown
        envelope.write_curve(str(tmp_path / "c.json"), curve)
        assert (tmp_path / "c.json").read_text() == shown
        assert curve == envelope.read_curve(str(EXAMPLE_CURVES[record]))
    assert envelope.curves_from_bytes(project.read_bytes()) == curves


def test_pickling_and_copies_keep_everything():
    curve = envelope.read_curve(str(EXAMPLE_CURVES[0]))
    curve.name = "fade"
    curve.insert_type = "linear"
    for copy in [pickle.loads(pickle.dumps(curve)), curve.copy(), __import__("copy").deepcopy(curve)]:
        assert copy == curve and copy is not curve
        assert (copy.name, copy.insert_type, copy.timer) == ("fade", "linear", curve.timer)
        copy.keys[0].value = 99
        assert copy != curve


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_every_pickle_protocol_round_trips(protocol):
    curve = envelope.Curve.from_arrays([0, 1], [0, 1])
    assert pickle.loads(pickle.dumps(curve, protocol)) == curve
    assert pickle.loads(pickle.dumps([curve], protocol))[0] == curve
    empty = envelope.Curve(name="idle", timer="clock")  # the project bytes hold no timer without keys
    back = pickle.loads(pickle.dumps(empty, protocol))
    assert back == empty and back.timer == "clock"


NUL_PATHS = [
    lambda p: envelope.read_curve(str(p / "ramp.json") + "\0x"),
    lambda p: envelope.read_project(str(p / "a.tov") + "\0x"),
    lambda p: envelope.write_curve(str(p / "out.json") + "\0x", envelope.Curve()),
    lambda p: envelope.write_project(str(p / "out.tov") + "\0x", [envelope.Curve()]),
    lambda p: envelope.check(str(p / "a.tov") + "\0x"),
]


@pytest.mark.parametrize("use", NUL_PATHS)
def test_a_nul_in_a_path_is_refused_and_touches_nothing(tmp_path, use):
    (tmp_path / "ramp.json").write_bytes((EXAMPLE_CURVES[0]).read_bytes())
    envelope.write_project(tmp_path / "a.tov", [envelope.read_curve(tmp_path / "ramp.json")])
    before = sorted(tmp_path.iterdir())
    with pytest.raises(ValueError, match="embedded null byte"):
        use(tmp_path)
    assert sorted(tmp_path.iterdir()) == before


def test_paths_may_be_path_objects_and_undecodable_bytes(tmp_path):
    curve = envelope.read_curve(EXAMPLE_CURVES[0])
    odd = os.fsdecode(bytes(tmp_path) + b"/caf\xe9.tov")  # not UTF-8: a surrogate escape
    envelope.write_project(odd, [curve])
    assert os.path.exists(os.fsencode(odd))
    assert envelope.read_project(odd)[0] == curve and envelope.check(odd)["problems"] == 0
    envelope.write_curve(tmp_path / "c.json", curve)
    assert envelope.read_curve(tmp_path / "c.json") == curve


def test_json_round_trip_and_from_json_names_the_source():
    text = envelope.read_curve(str(EXAMPLE_CURVES[0])).to_json()
    assert envelope.Curve.from_json(text).to_json() == text
    with pytest.raises(envelope.FormatError) as raised:
        envelope.Curve.from_json('{"keys": [\n  {"frame": 0, "value": "x", "type": "linear"}]}', source="inline")
    error = raised.value
    assert (error.file, error.line) == ("inline", 2) and error.column > 1
    assert "key 0" in str(error)


BAD_CURVES = {
    "not-a-number.json": '{"keys":[{"frame":0,"value":1,"type":"linear"},{"frame":"x"}]}',
    "repeated.json": '{"keys":[{"frame":0,"value":1,"type":"linear"},\n{"frame":0,"value":2,"type":"linear"}]}',
    "no-keys.json": '{"timer": "main"}',
    "truncated.json": '{"keys":[{"frame":0,',
    "bad-type.json": '{"keys":[{"frame":0,"value":1,"type":"cubic"}]}',
}


@pytest.mark.parametrize("name", sorted(BAD_CURVES))
def test_bad_curve_files_raise_format_error_with_envhost_message(envhost, tmp_path, name):
    path = tmp_path / name
    path.write_text(BAD_CURVES[name])
    with pytest.raises(envelope.FormatError) as raised:
        envelope.read_curve(str(path))
    assert str(raised.value) == envhost.error("eval", path, 0)
    assert raised.value.file == str(path) and raised.value.line >= 1


def test_unreadable_files_raise_error_with_envhost_message(envhost, tmp_path):
    missing = tmp_path / "missing.json"
    with pytest.raises(envelope.Error) as raised:
        envelope.read_curve(str(missing))
    assert str(raised.value) == envhost.error("eval", missing, 0)
    with pytest.raises(envelope.Error) as raised:
        envelope.read_project(str(missing))
    assert str(raised.value) == envhost.error("show", missing)
    with pytest.raises(envelope.Error):
        envelope.write_project(str(tmp_path / "no-folder" / "p.tov"), [envelope.Curve()])


def test_damaged_projects_raise_with_envhost_message_and_check_reports_as_data(envhost, tmp_path):
    # A corrupt container, then an envelope whose keys stand out of frame order.
    project = tmp_path / "corrupt.tov"
    envhost.run("save", EXAMPLE_CURVES[0], "-o", project)
    data = bytearray(project.read_bytes())
    data[-30] ^= 0xFF  # in a block's tag
    project.write_bytes(bytes(data))
    with pytest.raises(envelope.FormatError) as raised:
        envelope.read_project(str(project))
    assert str(raised.value) == envhost.error("show", project)
    assert raised.value.file == str(project)

    keys = tmp_path / "keys.tov"
    envhost.run("save", EXAMPLE_CURVES[0], "-o", keys)
    data = bytearray(keys.read_bytes())
    struct.pack_into("<f", data, data.index(b"ENV1") + 12 + 4, 1000.0)  # key 1's frame
    keys.write_bytes(bytes(data))
    report = envelope.check(str(keys))
    assert report == json.loads(envhost.run("check", "--json", keys, check=False).stdout)
    assert report["problems"] > 0
    with pytest.raises(envelope.FormatError) as raised:
        envelope.read_project(str(keys))
    assert envhost.error("show", keys) in str(raised.value)


def test_curve_file_warnings_become_python_warnings(tmp_path):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        envelope.Curve.from_json('{"keys":[{"frame":0,"value":1,"type":"hermite","tension":3}]}')
    assert len(caught) == 1 and "lies outside -1 to 1" in str(caught[0].message)


RETIME_FAILURES = [
    (["damaged.tov"], 1, "retime: error: .*damaged.tov record 0: .*\n  record 0: key 2: frame 20 is below"),
    (["ramp.json", "--factor", "inf"], 2, "--factor must be a positive finite number"),
    (["ramp.json", "--factor", "1e38"], 1, "retime: error: key 1 has a frame that is not finite"),
]


@pytest.mark.parametrize("arguments, status, text", RETIME_FAILURES, ids=[" ".join(a) for a, _, _ in RETIME_FAILURES])
def test_the_example_refuses_cleanly(tmp_path, arguments, status, text):
    script = EXAMPLES / "python" / "retime.py"
    given = [str(EXAMPLES / arguments[0]), *arguments[1:], "-o", str(tmp_path / "out.tov")]
    done = subprocess.run([sys.executable, str(script), *given, "--plot", str(tmp_path / "p.png")],
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == status and "Traceback" not in done.stderr, done.stderr
    assert re.search(text, done.stderr), done.stderr
    assert not (tmp_path / "out.tov").exists()
