import gc
import os

import numpy as np
import pytest

import envelope
from conftest import EXAMPLE_CURVES, random_arrays, same_bits


def three_keys():
    return envelope.Curve.from_arrays([0, 10, 20], [0, 4, 2], types=["linear", "hermite", "constant"])


def test_arrays_round_trip_exactly_and_keys_are_sorted():
    arrays = random_arrays(np.random.default_rng(7), 500)
    curve = envelope.Curve.from_arrays(**arrays)
    back = curve.to_arrays()
    order = np.argsort(arrays["frames"])
    assert back["types"].dtype == np.uint8 and back["frames"].dtype == np.float32
    for field, column in arrays.items():
        assert np.array_equal(back[field], column[order]), field
    assert envelope.Curve.from_arrays(**back) == curve
    assert len(curve) == len(curve.keys) == len(order)


@pytest.mark.parametrize("hermite_share", [0.2, 0.6, 0.95])
def test_arrays_give_the_envelope_that_a_curve_file_of_the_same_keys_gives(hermite_share):
    # from_arrays loads the keys as blocks; a curve file's keys are added one by one.
    rng = np.random.default_rng(int(hermite_share * 100))
    arrays = random_arrays(rng, 2000)
    arrays["types"] = np.where(rng.uniform(size=len(arrays["types"])) < hermite_share, 2, arrays["types"] % 2)
    for field in ("tension", "bias", "continuity"):
        arrays[field] = np.where(arrays["types"] == 2, arrays[field], 0).astype(np.float32)
    loaded = envelope.Curve.from_arrays(**arrays)
    built = envelope.Curve.from_json(loaded.to_json())
    assert loaded == built
    times = np.sort(rng.uniform(-110, 110, 50_000).astype(np.float32))
    assert same_bits(loaded(times), built(times))
    assert same_bits(loaded(arrays["frames"]), built(arrays["frames"]))


BAD_ARRAYS = [
    (dict(frames=[0, 1], values=[0]), ValueError, "one entry per frame"),
    (dict(frames=[[0, 1]], values=[0, 1]), ValueError, "one-dimensional"),
    (dict(frames=[0, 0], values=[1, 2]), ValueError, "cannot share a frame"),
    (dict(frames=[0, np.nan], values=[1, 2]), ValueError, "not finite"),
    (dict(frames=[0, 1], values=[1, np.inf]), ValueError, "key 1 has a value that is not finite"),
    (dict(frames=[0, 1], values=[1, 1e39]), ValueError, "key 1 has a value that is not finite"),
    (dict(frames=[0, 1], values=[1, 2], types=[0, 3]), ValueError, "names no interpolator"),
    (dict(frames=[0, 1], values=[1, 2], types=["linear", "cubic"]), ValueError, "unknown key type"),
    (dict(frames=[0, 1], values=[1, 2], types=[1, 1], tension=[0.5, 0]), ValueError, "only Hermite keys"),
    (dict(frames=["a", "b"], values=[1, 2]), TypeError, "real numbers"),
    (dict(frames=[0, 1], values=[1, 2], types=[0.5, 1.0]), TypeError, "type names or uint8 codes"),
]


# numpy warns while it casts 1e39 to float32; the package then refuses the infinity it gives.
@pytest.mark.filterwarnings("ignore:overflow encountered in cast:RuntimeWarning")
@pytest.mark.parametrize("arguments, error, text", BAD_ARRAYS, ids=[t for _, _, t in BAD_ARRAYS])
def test_bad_arrays_are_refused(arguments, error, text):
    with pytest.raises(error, match=text):
        envelope.Curve.from_arrays(**arguments)


def test_key_views_read_and_write_the_curve():
    curve = three_keys()
    key = curve.keys[1]
    key.value = 5
    key.tension, key.bias, key.continuity = 0.5, -0.25, 0.125
    assert (key.value, key.tension, key.bias, key.continuity) == (5, 0.5, -0.25, 0.125)
    assert curve.to_arrays()["tension"][1] == 0.5
    key.frame = 12
    assert curve.keys[1].frame == 12 and curve.keys[-1].frame == 20
    curve.keys[0].type = "hermite"
    assert [k.type for k in curve.keys] == ["hermite", "hermite", "constant"]
    assert [k.frame for k in curve.keys[::2]] == [0, 20]
    del curve.keys[0]
    assert len(curve) == 2 and (key.frame, key.index) == (12, 0)  # the view follows its key


KEY_MISUSE = [
    (lambda c: setattr(c.keys[1], "frame", 20), ValueError, "between the frames"),
    (lambda c: setattr(c.keys[1], "frame", float("nan")), ValueError, "finite"),
    (lambda c: setattr(c.keys[0], "tension", 0.5), ValueError, "only Hermite keys"),
    (lambda c: setattr(c.keys[0], "type", "cubic"), ValueError, "unknown key type"),
    (lambda c: setattr(c.keys[0], "type", 7), ValueError, "names no interpolator"),
    (lambda c: setattr(c.keys[0], "type", 1.5), TypeError, "key type"),
    (lambda c: c.keys[3], IndexError, "outside the 3 keys"),
    (lambda c: c.keys[-4], IndexError, "outside the 3 keys"),
    (lambda c: c.keys.__delitem__(3), IndexError, "outside"),
    (lambda c: c.add_key(float("inf")), ValueError, "finite"),
    (lambda c: c.add_key(5, 1e39), ValueError, "the new key has a value that is not finite"),
    (lambda c: setattr(c.keys[1], "value", float("nan")), ValueError, "key 1 has a value that is not finite"),
    (lambda c: setattr(c.keys[1], "value", float("-inf")), ValueError, "key 1 has a value that is not finite"),
    (lambda c: setattr(c.keys[1], "value", 1e39), ValueError, "key 1 has a value that is not finite"),
    (lambda c: setattr(c.keys[1], "frame", 1e39), ValueError, "key 1 has a frame that is not finite"),
    (lambda c: setattr(c.keys[1], "tension", float("inf")), ValueError, "key 1 has a tension that is not finite"),
    (lambda c: setattr(c.keys[1], "bias", float("nan")), ValueError, "key 1 has a bias that is not finite"),
    (lambda c: setattr(c.keys[1], "continuity", -1e39), ValueError, "key 1 has a continuity that is not"),
    (lambda c: setattr(c, "name", "a\0b"), ValueError, "must not hold a NUL"),
    (lambda c: setattr(c, "timer", "a\0b"), ValueError, "must not hold a NUL"),
    (lambda c: setattr(c, "insert_type", "cubic"), ValueError, "unknown key type"),
    (lambda c: setattr(c, "timer", ""), ValueError, "must not be empty"),
    (lambda c: c.sample(0, 10, 0), ValueError, "positive"),
    (lambda c: c.sample(10, 0, 1), ValueError, "below start"),
    (lambda c: c.sample(0, 1e6, 1e-3), ValueError, "more than 100000000 steps"),
]


@pytest.mark.parametrize("misuse, error, text", KEY_MISUSE, ids=[t for _, _, t in KEY_MISUSE])
def test_bad_edits_raise_and_change_nothing(misuse, error, text):
    curve = three_keys()
    before = curve.to_json()
    with pytest.raises(error, match=text):
        misuse(curve)
    assert curve.to_json() == before


def test_views_follow_their_keys_and_raise_once_theirs_is_deleted():
    curve = three_keys()
    first, last = curve.keys[0], curve.keys[-1]
    curve.add_key(5, 1.0)
    del curve.keys[1]  # the key at 5 again
    curve.add_key(15, 3.0)
    assert (last.index, last.frame, last.value) == (3, 20, 2) and first.frame == 0
    assert last == curve.keys[3] and last != curve.keys[2] and last != three_keys().keys[2]
    assert curve.keys.index(last) == 3 and curve.keys.count(curve.keys[1]) == 1 and last in curve.keys
    del curve.keys[0]
    for use in (lambda: first.value, lambda: setattr(first, "value", 1), lambda: first.index):
        with pytest.raises(IndexError, match="deleted"):
            use()
    assert last.index == 2


def test_a_view_too_old_to_follow_raises():
    curve = three_keys()
    key = curve.keys[2]
    for _ in range(2 * 4096 + 1):  # more edits than a curve remembers
        curve.add_key(30)
        del curve.keys[-1]
    with pytest.raises(IndexError, match="too often"):
        key.value
    assert curve.keys[2].value == 2


def test_add_key_keeps_the_curve_where_no_value_is_given():
    curve = envelope.read_curve(str(EXAMPLE_CURVES[0]))
    curve.insert_type = "linear"
    at = curve(33.0)
    key = curve.add_key(33.0)
    assert (key.frame, key.value, key.type, key.index) == (33.0, at, "linear", 4)
    assert curve.add_key(5.0, 2.5, "constant").value == 2.5 and curve(5.0) == 2.5
    count = len(curve)
    again = curve.add_key(5.0, 1.0)  # the key already there takes the value
    assert len(curve) == count and (again.frame, again.value, curve(5.0)) == (5.0, 1.0, 1.0)


def test_repr_and_help_read_well():
    curve = three_keys()
    curve.name = "fade"
    assert repr(curve) == "<envelope.Curve 'fade': 3 keys, frames 0 to 20>"
    assert repr(curve.keys[0]) == "Key(frame=0, value=0, type='linear')"
    assert repr(envelope.Curve()) == "<envelope.Curve: 0 keys>"
    assert "from_arrays" in envelope.Curve.__doc__ and envelope.Curve.from_arrays.__doc__
    assert isinstance(curve.keys, __import__("collections.abc").abc.Sequence)


def test_names_and_timers_stay_with_the_curve():
    curve = envelope.Curve(name="fade", insert_type="constant", timer="main")
    assert (curve.name, curve.insert_type, curve.timer) == ("fade", "constant", "main")
    curve.name = None
    assert curve.name is None and envelope.Curve().timer is None


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


# The sanitizer's allocator keeps freed memory in quarantine, so the process grows regardless.
@pytest.mark.skipif(os.environ.get("ENVELOPE_SANITIZED") == "1", reason="memory is measured without the sanitizers")
def test_curves_made_and_dropped_leave_no_memory_behind():
    frames = np.arange(20, dtype=np.float32)

    def churn(count):
        for i in range(count):
            curve = envelope.Curve.from_arrays(frames, frames * i)
            curve.add_key(100.5, 1.0)
            curve(frames)
            del curve
        gc.collect()

    churn(20_000)  # the allocator's pools and the interpreter's caches settle
    before = resident_bytes()
    churn(100_000)
    grown = resident_bytes() - before
    # A leak of one curve's keys alone would be some 100 bytes times 10^5.
    assert grown < 4 * 1024 * 1024, f"grew by {grown} bytes"


def test_the_type_stubs_declare_every_public_entry():
    import ast
    from pathlib import Path

    stubs = ast.parse((Path(envelope.__file__).parent / "_envelope.pyi").read_text())
    declared = {node.name for node in stubs.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    curve = next(node for node in stubs.body if isinstance(node, ast.ClassDef) and node.name == "Curve")
    members = {node.name for node in curve.body if isinstance(node, ast.FunctionDef)}
    members |= {node.target.id for node in curve.body if isinstance(node, ast.AnnAssign)}
    assert {name for name in envelope.__all__ if name not in ("Error", "FormatError", "check")} <= declared
    assert {name for name in dir(envelope.Curve) if not name.startswith("_")} <= members
