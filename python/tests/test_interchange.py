import re
import shutil
from contextlib import nullcontext
from pathlib import Path

import numpy as np
import pytest

import envelope
from conftest import EXAMPLES, EXAMPLE_CURVES, random_arrays, ticks_during

BAD_INPUTS = sorted((Path(__file__).resolve().parents[2] / "tests" / "interchange" / "bad").glob("*.*[fvb]"))

# (what Curve.export is given, what envhost export is given)
EXPORTS = [
    (dict(format="csv"), ["--format", "csv", "--keys"], "csv"),
    (dict(format="csv", step=0.5), ["--format", "csv", "--step", "0.5"], "csv"),
    (dict(format="csv", step=2, fps=30), ["--format", "csv", "--step", "2", "--fps", "30"], "csv"),
    (dict(), ["--format", "gltf"], "gltf"),
    (dict(fps=30), ["--format", "glb", "--fps", "30"], "glb"),
    (dict(format="bezier"), ["--format", "bezier"], "txt"),
]


@pytest.mark.parametrize("path", EXAMPLE_CURVES, ids=lambda p: p.name)
@pytest.mark.parametrize("given, options, extension", EXPORTS, ids=[" ".join(o) for _, o, _ in EXPORTS])
def test_exports_are_the_bytes_envhost_export_writes(envhost, tmp_path, path, given, options, extension):
    # envhost names a glTF animation after its input file, the package after its output file.
    curve = envelope.read_curve(str(path))
    ours = tmp_path / f"{path.stem}.{extension}"
    curve.export(str(ours), **given)
    envhost.run("export", path, *options, "-o", tmp_path / "envhost.out")
    assert ours.read_bytes() == (tmp_path / "envhost.out").read_bytes()


@pytest.mark.parametrize("extension", ["csv", "gltf", "glb"])
def test_every_format_round_trips_exactly(tmp_path, extension):
    curves = [envelope.read_curve(str(p)) for p in EXAMPLE_CURVES]
    curves.append(envelope.Curve.from_arrays(**random_arrays(np.random.default_rng(5), 60)))
    for i, curve in enumerate(curves):
        path = tmp_path / f"curve{i}.{extension}"
        curve.export(str(path))
        back = envelope.import_file(str(path))
        assert back.to_arrays().keys() == curve.to_arrays().keys()
        for field, column in curve.to_arrays().items():
            assert np.array_equal(back.to_arrays()[field], column), (extension, i, field)


@pytest.mark.parametrize("name", ["keys.csv", "animation.glb"])
def test_imports_are_what_envhost_import_writes(envhost, tmp_path, name):
    shutil.copy(EXAMPLES / name, tmp_path / name)
    expected = envhost.run("import", tmp_path / name, "-o", "-").stdout.decode()
    assert envelope.import_file(str(tmp_path / name)).to_json() == expected


@pytest.mark.parametrize("path", BAD_INPUTS, ids=lambda p: p.name)
def test_bad_imports_raise_with_envhost_message(envhost, path):
    # The envhost tests' bad inputs; one of them is bad only when read from standard input.
    done = envhost.run("import", path, "-o", "-", check=False)
    if done.returncode == 0:
        assert envelope.import_file(str(path)).to_json() == done.stdout.decode()
        return
    with pytest.raises(envelope.FormatError) as raised:
        envelope.import_file(str(path))
    assert str(raised.value) == envhost.error("import", path, "-o", "-")
    assert raised.value.file == str(path)
    positioned = re.match(rf"{re.escape(str(path))}:(\d+)", str(raised.value))
    assert raised.value.line == (int(positioned.group(1)) if positioned else None)


def test_a_sampled_csv_imports_at_the_rate_of_its_seconds(envhost, tmp_path):
    path = tmp_path / "sampled.csv"
    envelope.read_curve(EXAMPLES / "ramp.json").export(str(path), step=2.5, fps=30)
    expected = envhost.run("import", path, "--fps", "30", "-o", "-").stdout.decode()
    assert envelope.import_file(str(path), fps=30).to_json() == expected
    for rate in (None, 24):
        # Without the rate, and at another, the seconds are not silently dropped.
        with pytest.raises(envelope.FormatError) as raised:
            envelope.import_file(str(path), fps=rate)
        options = ["--fps", str(rate)] if rate else []
        assert str(raised.value) == envhost.error("import", path, *options, "-o", "-")


EXPORT_MISUSE = [
    (dict(path="x.txt"), ValueError, "cannot tell the format"),
    (dict(path="x.csv", format="xml"), ValueError, "cannot tell the format"),
    (dict(path="x.glb", fps=0), ValueError, "fps must be a positive number"),
    (dict(path="x.glb", step=1), ValueError, "step belongs"),
    (dict(path="x.csv", fps=24), ValueError, "fps belongs"),
    (dict(path="x.csv", step=0), ValueError, "^step must be a positive number"),
    (dict(path="x.csv", step=float("inf")), ValueError, "^step must be a positive number"),
    (dict(path="mis.glb", format="gltf"), ValueError, "does not write the file"),
    (dict(path="mis.gltf", format="csv"), ValueError, "does not write the file"),
    (dict(path="x.csv\0junk"), ValueError, "embedded null byte"),
]


@pytest.mark.parametrize("arguments, error, text", EXPORT_MISUSE, ids=[t for _, _, t in EXPORT_MISUSE])
def test_bad_export_arguments_are_refused_and_write_nothing(tmp_path, arguments, error, text):
    arguments = dict(arguments, path=str(tmp_path / arguments["path"]))
    with pytest.raises(error, match=text):
        envelope.read_curve(str(EXAMPLE_CURVES[0])).export(**arguments)
    assert not list(tmp_path.iterdir())


def test_the_interpreter_runs_other_threads_during_a_long_export(tmp_path):
    curve = envelope.Curve.from_arrays(np.arange(20000), np.sin(np.arange(20000)))
    _, during, seconds = ticks_during(lambda: curve.export(str(tmp_path / "long.csv"), step=0.01))
    assert during >= 10, f"{during} ticks in {seconds:.3f} s"


def test_paths_are_os_paths_and_refuse_a_nul(tmp_path):
    curve = envelope.read_curve(EXAMPLES / "ramp.json")
    curve.export(tmp_path / "ramp.gltf")
    assert envelope.import_file(tmp_path / "ramp.gltf") == envelope.import_file(str(tmp_path / "ramp.gltf"))
    with pytest.raises(ValueError, match="embedded null byte"):
        envelope.import_file(str(tmp_path / "ramp.gltf") + "\0junk")


def test_unreadable_imports_raise_error_with_envhost_message(envhost, tmp_path):
    missing = tmp_path / "missing.csv"
    with pytest.raises(envelope.Error) as raised:
        envelope.import_file(str(missing))
    assert not isinstance(raised.value, envelope.FormatError)
    assert str(raised.value) == envhost.error("import", missing, "-o", "-")


STEEP = Path(__file__).resolve().parents[2] / "tests" / "interchange" / "steep.json"
# (the curve file, what Curve.export is given, what envhost export is given): exports that the
# curve cannot make, found before the writing starts and while it goes on (Bezier).
UNMADE = [
    (None, dict(path="empty.glb"), ["--format", "glb"]),
    (None, dict(path="empty.csv", step=1), ["--format", "csv"]),
    (None, dict(path="empty.json", format="bezier"), ["--format", "bezier"]),
    (STEEP, dict(path="steep.gltf"), ["--format", "gltf"]),
    (STEEP, dict(path="steep.json", format="bezier"), ["--format", "bezier"]),
]


@pytest.mark.parametrize("source, given, options", UNMADE, ids=[a["path"] for _, a, _ in UNMADE])
def test_exports_that_cannot_be_made_raise_the_tools_error(envhost, tmp_path, source, given, options):
    # envhost names the file it read, the package the file it was to write.
    if source is None:
        source = tmp_path / "empty-curve.json"
        source.write_text('{"keys": []}')
    output = tmp_path / "out" / given["path"]
    output.parent.mkdir()
    # The steep curve warns on reading, as envhost warns, before its export fails.
    warned = pytest.warns(UserWarning, match="more than the largest float") if source == STEEP else nullcontext()
    with warned:
        curve = envelope.read_curve(str(source))
    with pytest.raises(envelope.Error) as raised:
        curve.export(**dict(given, path=str(output)))
    expected = envhost.error("export", source, *options, "-o", "-")
    assert expected.startswith(f"{source}: ")
    assert str(raised.value) == str(output) + expected[len(str(source)):]
    assert not list(output.parent.iterdir())
