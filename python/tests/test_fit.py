import numpy as np
import pytest

import envelope
from conftest import EXAMPLE_CURVES


@pytest.mark.parametrize("path", EXAMPLE_CURVES, ids=lambda p: p.name)
@pytest.mark.parametrize("tolerance", [1e-3, 0.05])
def test_fitted_keys_pass_within_the_tolerance_of_every_sample(path, tolerance):
    times, values = envelope.read_curve(str(path)).sample(step=0.25)
    fitted = envelope.fit(times, values, tolerance)
    assert 2 <= len(fitted) < len(times) // 4
    assert np.abs(fitted(times).astype(np.float64) - values).max() <= tolerance


BAD_SAMPLES = [
    (dict(frames=[0, 2, 1], values=[0, 1, 2], tolerance=0.1), ValueError),
    (dict(frames=[0, np.nan], values=[0, 1], tolerance=0.1), ValueError),
    (dict(frames=[], values=[], tolerance=0.1), ValueError),
    (dict(frames=[0, 1], values=[0], tolerance=0.1), ValueError),
    (dict(frames=[0, 1], values=[0, 1], tolerance=-1), ValueError),
    (dict(frames=[0, 1], values=[0, 1], tolerance=float("inf")), ValueError),
    (dict(frames=["a"], values=[0], tolerance=0.1), TypeError),
]


@pytest.mark.parametrize("arguments, error", BAD_SAMPLES, ids=[str(a) for a, _ in BAD_SAMPLES])
def test_samples_that_cannot_be_fitted_are_refused(arguments, error):
    with pytest.raises(error):
        envelope.fit(**arguments)
