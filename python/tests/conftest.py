"""What the package's tests share: envhost, the reference for values, messages and files."""

import os
import subprocess
import threading
import time
from pathlib import Path

import numpy as np
import pytest

EXAMPLES = Path(os.environ.get("ENVELOPE_EXAMPLES", Path(__file__).resolve().parents[2] / "examples"))
EXAMPLE_CURVES = sorted(EXAMPLES.glob("*.json"))


class Envhost:
    def __init__(self, program):
        self.program = program

    def run(self, *args, check=True):
        done = subprocess.run([self.program, *map(str, args)], capture_output=True)
        if check and done.returncode != 0:
            raise AssertionError(f"envhost {args} failed: {done.stderr.decode()}")
        return done

    def error(self, *args):
        """The message of envhost's error line for a command that fails, after its warnings."""
        done = self.run(*args, check=False)
        assert done.returncode != 0, f"envhost {args} succeeded"
        lines = [line for line in done.stderr.decode().splitlines() if not line.startswith("envhost: warning: ")]
        line = lines[0]
        assert line.startswith("envhost: error: "), line
        return line[len("envhost: error: "):]

    def eval(self, curve_file, times):
        """The values envhost eval answers at the float32 times, as float32."""
        text = [repr(float(t)) for t in times]
        lines = self.run("eval", "--no-header", curve_file, "--", *text).stdout.decode().split()
        return np.array([np.float32(float(line.split(",")[1])) for line in lines], dtype=np.float32)


@pytest.fixture(scope="session")
def envhost():
    program = os.environ.get("ENVHOST")
    if not program:
        pytest.skip("ENVHOST names no envhost to compare with")
    return Envhost(program)


def same_bits(a, b):
    a = np.asarray(a, dtype=np.float32)
    b = np.asarray(b, dtype=np.float32)
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def random_arrays(rng, count):
    """Keys of every type at random, distinct frames, TCB components on the Hermite keys."""
    frames = np.unique(rng.uniform(-100, 100, count).astype(np.float32))
    rng.shuffle(frames)
    n = len(frames)
    types = rng.integers(0, 3, n).astype(np.uint8)
    hermite = types == 2
    tcb = [np.where(hermite, rng.uniform(-1, 1, n), 0).astype(np.float32) for _ in range(3)]
    return dict(frames=frames, values=rng.normal(0, 10, n).astype(np.float32), types=types,
                tension=tcb[0], bias=tcb[1], continuity=tcb[2])


def ticks_during(work):
    """Runs work() while another thread ticks every millisecond; answers work's result, the
    ticks that fell inside it and its seconds. A call that holds the interpreter's lock lets the
    ticker in only at the switch interval's few chances."""
    ticks, finished = [], threading.Event()

    def count_ticks():
        while not finished.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)

    counter = threading.Thread(target=count_ticks)
    counter.start()
    try:
        started = time.perf_counter()
        result = work()
        ended = time.perf_counter()
    finally:
        finished.set()
        counter.join()
    return result, len([t for t in ticks if started < t < ended]), ended - started
