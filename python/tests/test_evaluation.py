import os
import subprocess
import sys
import threading

import numpy as np
import pytest

import envelope
from conftest import EXAMPLE_CURVES, random_arrays, same_bits, ticks_during


def probe_times(curve):
    """Times around and between the keys: every frame, the floats beside it, midpoints,
    before the first key and after the last."""
    frames = curve.to_arrays()["frames"]
    beside = np.concatenate([np.nextafter(frames, -np.inf), np.nextafter(frames, np.inf)])
    between = (frames[:-1] + frames[1:]) / 2
    outside = np.array([frames[0] - 7.5, frames[-1] + 3.25, -1e30, 1e30, -np.inf, np.inf, np.nan], dtype=np.float32)
    return np.concatenate([frames, beside, between, outside]).astype(np.float32)


@pytest.mark.parametrize("path", EXAMPLE_CURVES, ids=lambda p: p.name)
def test_example_curves_evaluate_as_envhost_eval(envhost, path):
    curve = envelope.read_curve(str(path))
    times = probe_times(curve)
    expected = envhost.eval(path, times)
    assert same_bits(curve(times), expected)
    assert all(same_bits(curve(float(t)), e) for t, e in zip(times, expected))


@pytest.mark.parametrize("seed", range(4))
def test_random_curves_evaluate_as_envhost_eval(envhost, tmp_path, seed):
    rng = np.random.default_rng(seed)
    curve = envelope.Curve.from_arrays(**random_arrays(rng, 40))
    path = tmp_path / "random.json"
    envelope.write_curve(str(path), curve)
    times = np.concatenate([probe_times(curve), rng.uniform(-120, 120, 200).astype(np.float32)])
    assert same_bits(curve(times), envhost.eval(path, times))


def test_sample_makes_the_times_envhost_sample_makes(envhost):
    path = EXAMPLE_CURVES[0]
    curve = envelope.read_curve(str(path))
    times, values = curve.sample(-5, 33, 0.7)
    lines = envhost.run("sample", "--no-header", "--from", -5, "--to", 33, "--step", 0.7, path).stdout.split()
    pairs = np.array([[float(x) for x in line.split(b",")] for line in lines], dtype=np.float32)
    assert same_bits(times, pairs[:, 0]) and same_bits(values, pairs[:, 1])
    first, _ = curve.sample(step=10)
    assert first[0] == curve.keys[0].frame and first[-1] == curve.keys[-1].frame


@pytest.mark.parametrize(
    "times",
    [
        np.linspace(-10, 110, 24, dtype=np.float64).reshape(2, 3, 4),
        np.arange(0, 100, 7, dtype=np.int32),
        np.linspace(0, 50, 9, dtype=np.float16),
        np.linspace(0, 50, 20, dtype=np.float32)[::3],  # not contiguous
        [0.0, 12.5, 99.0],
        np.float32(17.25),
    ],
    ids=["float64 3-d", "int32", "float16", "strided", "list", "0-d"],
)
def test_any_shape_and_real_dtype_evaluates_as_float32(times):
    curve = envelope.read_curve(str(EXAMPLE_CURVES[0]))
    as_float32 = np.asarray(times).astype(np.float32)
    values = curve(times)
    if np.ndim(times) == 0:
        assert isinstance(values, float) and same_bits(values, curve(float(as_float32)))
        return
    assert values.dtype == np.float32 and values.shape == as_float32.shape
    assert same_bits(values.ravel(), [curve(float(t)) for t in as_float32.ravel()])


@pytest.mark.parametrize("times", [np.array([1 + 2j]), np.array(["a"]), "text", None], ids=repr)
def test_times_that_are_not_real_numbers_are_refused(times):
    with pytest.raises(TypeError):
        envelope.Curve.from_arrays([0, 1], [0, 1])(times)


class FailingFloat:
    def __float__(self):
        raise ZeroDivisionError("no float here")


@pytest.mark.parametrize(
    "time, error",
    [(10**400, OverflowError), (FailingFloat(), ZeroDivisionError), (True, TypeError), (np.bool_(True), TypeError),
     (np.array([True, False]), TypeError)],
    ids=["huge int", "failing __float__", "bool", "numpy bool", "bool array"],
)
def test_times_fail_as_float_would_and_booleans_are_no_times(time, error):
    with pytest.raises(error):
        envelope.Curve.from_arrays([0, 1], [0, 1])(time)


OUT_OF_MEMORY = [
    "c(np.broadcast_to(np.float32(1), (10**9,)))",
    "c(np.broadcast_to(np.float64(1), (10**10,)))",
    "a = np.arange(1.5e8); envelope.Curve.from_arrays(a, a)",
]


@pytest.mark.skipif(os.environ.get("ENVELOPE_SANITIZED") == "1", reason="the sanitizers reserve more address space")
@pytest.mark.parametrize("statement", OUT_OF_MEMORY)
def test_running_out_of_memory_raises_memory_error(statement):
    # In a child with its address space limited, so that converting the array cannot succeed.
    program = (
        "import resource, numpy as np, envelope\n"
        "c = envelope.Curve.from_arrays([0, 1], [0, 1])\n"
        "resource.setrlimit(resource.RLIMIT_AS, (1_800_000_000, 1_800_000_000))\n"
        "try:\n"
        f"    {statement}\n"
        "except MemoryError:\n"
        "    print('MemoryError')\n"
    )
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, timeout=120)
    assert (done.returncode, done.stdout.decode().strip()) == (0, "MemoryError"), done.stderr.decode()[-500:]


def test_an_empty_curve_answers_zero():
    assert envelope.Curve()(5.0) == 0.0
    assert envelope.Curve()(np.zeros((0, 3))).shape == (0, 3)


def test_the_interpreter_runs_other_threads_during_a_long_evaluation():
    rng = np.random.default_rng(1)
    curve = envelope.Curve.from_arrays(**random_arrays(rng, 1000))
    times = np.sort(rng.uniform(-100, 100, 4_000_000).astype(np.float32))
    values, during, seconds = ticks_during(lambda: curve(times))
    # Holding the lock, the evaluation would let the counter in at most at the switch
    # interval's few chances; released, it runs the whole time.
    assert during >= 10, f"{during} ticks in {seconds:.3f} s"
    assert same_bits(values[:5], [curve(float(t)) for t in times[:5]])


def test_edits_wait_for_an_evaluation_in_another_thread():
    curve = envelope.Curve.from_arrays(np.arange(1000), np.zeros(1000), types=np.ones(1000, dtype=np.uint8))
    times = np.linspace(0, 999, 3_000_000, dtype=np.float32)
    results = {}
    evaluating = threading.Thread(target=lambda: results.setdefault("values", curve(times)))
    evaluating.start()
    for i in range(200):
        curve.keys[i % 1000].value = 1.0
    evaluating.join()
    values = results["values"]
    assert values.shape == times.shape and values.min() >= 0.0 and values.max() <= 1.0
    assert all(k.value == 1.0 for k in curve.keys[:200])
