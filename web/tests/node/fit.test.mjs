// engine.fit: the curve library's fitter, whose curve the module evaluates within the tolerance
// at every sample, with the same keys as `envhost fit` writes for the same samples, and its
// refusals said as envhost says them.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {test} from 'node:test';

import {envhost, envhostPath, loadEngine, random, randomCurveText, scratchFolder, writeScratch} from './support.mjs';

const engine = await loadEngine();

// Samples at frames 0..count-1 of a function of the frame, as floats.
function sampled(count, valueAt) {
  const frames = Float32Array.from({length: count}, (_, i) => i);
  return {frames, values: Float32Array.from(frames, valueAt)};
}

// Every frame of a random envelope of `keys` keys, through the module.
function envelopeSamples(seed, keys) {
  const curve = engine.Curve.fromJSON(randomCurveText(random(seed), keys), 'random.json');
  try {
    const last = Math.floor(curve.frame(keys - 1));
    const frames = Float32Array.from({length: last - Math.ceil(curve.frame(0)) + 1}, (_, i) => Math.ceil(curve.frame(0)) + i);
    return {frames, values: curve.evaluateMany(frames)};
  } finally {
    curve.delete();
  }
}

function rangeOf(values) {
  return Math.max(...values) - Math.min(...values) || 1;
}

const noise = random(7);
const CASES = [
  {name: 'a random envelope, 1e-4 of its range', ...envelopeSamples(11, 12), relative: 1e-4},
  {name: 'a sine', ...sampled(400, (t) => Math.sin(t / 25) * 3), tolerance: 1e-3},
  {name: 'steps and holds', ...sampled(120, (t) => (t < 40 ? 1 : t < 80 ? 4 : -2)), tolerance: 1e-4},
  {name: 'a spike', ...sampled(60, (t) => (t === 30 ? 9 : 0)), tolerance: 1e-3},
  {name: 'a corner', ...sampled(100, (t) => Math.abs(t - 50) / 10), tolerance: 1e-5},
  {name: 'noise', ...sampled(300, () => noise() * 2 - 1), tolerance: 0.05},
  {name: 'exact, tolerance 0', ...sampled(50, (t) => t * t / 7), tolerance: 0},
  {name: 'one sample', frames: [3.5], values: [-2], tolerance: 0.1},
  {name: 'two samples', frames: [0, 10], values: [1, 5], tolerance: 0.1},
  {name: 'fractional frames', frames: [-1.25, 0.5, 0.75, 2, 7.125], values: [0.1, 0.2, 0.15, -3, 1e6], tolerance: 1e-2},
];

function toleranceOf(c) {
  return c.relative ? c.relative * rangeOf(c.values) : c.tolerance;
}

// A sample table as envhost fit reads one, every number written so that it reads back as the
// same float.
function sampleCsv(frames, values) {
  const rows = Array.from(frames, (frame, i) => `${Math.fround(frame)},${Math.fround(values[i])}`);
  return `frame,value\n${rows.join('\n')}\n`;
}

test('a fitted curve holds every sample within the tolerance, with envhost fit\'s keys', (t) => {
  const folder = scratchFolder(t);
  for (const c of CASES) {
    const tolerance = toleranceOf(c);
    const {curve, report} = engine.fitWithReport(c.frames, c.values, tolerance);
    try {
      const values = curve.evaluateMany(Float32Array.from(c.frames));
      const errors = Array.from(values, (v, i) => Math.abs(v - Math.fround(c.values[i])));
      assert.ok(Math.max(...errors) <= tolerance, `${c.name}: an error of ${Math.max(...errors)} > ${tolerance}`);
      assert.ok(report.largestError <= tolerance, c.name);
      assert.equal(report.samples, c.frames.length, c.name);
      assert.equal(report.keys, curve.keyCount, c.name);
      const types = curve.keys().map((key) => key.type);
      assert.deepEqual([report.constantKeys, report.linearKeys, report.hermiteKeys],
        ['constant', 'linear', 'hermite'].map((type) => types.filter((x) => x === type).length), c.name);
      assert.ok(Array.from(c.frames, Math.fround).includes(report.worstFrame), c.name);
      if (envhostPath) {
        const path = writeScratch(folder, 'samples.csv', sampleCsv(c.frames, c.values));
        assert.equal(curve.toJSON(), envhost(['fit', path, '--tolerance', String(tolerance), '-o', '-']).toString(), c.name);
      }
    } finally {
      curve.delete();
    }
  }
});

test('fit takes plain arrays as Float32Array rounds them, and gives the curve alone', () => {
  const frames = [0, 1.1, 2.2, 3.3], values = [0.1, 0.7, 0.2, 0.9];
  const plain = engine.fit(frames, values, 1e-6);
  const rounded = engine.fit(Float32Array.from(frames), Float32Array.from(values), 1e-6);
  try {
    assert.equal(plain.toJSON(), rounded.toJSON());
    assert.ok(plain instanceof engine.Curve);
  } finally {
    plain.delete();
    rounded.delete();
  }
});

// Samples the fitter refuses, with envhost fit's message where the tool can be given them.
const REFUSED = [
  {name: 'frames that do not ascend', frames: [0, 2, 2], values: [1, 2, 3], csv: true},
  {name: 'frames that go back', frames: [0, 5, 1], values: [1, 2, 3], csv: true},
  {name: 'no samples', frames: [], values: [], csv: false},
  {name: 'a value that is not finite', frames: [0, 1], values: [1, Infinity], csv: false},
  {name: 'more frames than values', frames: [0, 1, 2], values: [1, 2], message: /there are 3 frames but 2 values/},
  {name: 'a negative tolerance', frames: [0, 1], values: [1, 2], tolerance: -1, message: /tolerance must be a finite number from 0/},
  {name: 'a tolerance that is no number', frames: [0, 1], values: [1, 2], tolerance: 'wide', message: /tolerance must be a finite number/},
];

test('samples the fitter cannot take are refused with what is wrong, as envhost refuses them', (t) => {
  const folder = scratchFolder(t);
  for (const c of REFUSED) {
    let caught;
    assert.throws(() => engine.fit(c.frames, c.values, c.tolerance ?? 0.1), (error) => {
      caught = error;
      return error instanceof engine.EnvelopeError;
    }, c.name);
    if (c.message) assert.match(caught.message, c.message, c.name);
    if (c.csv && envhostPath) {
      const path = writeScratch(folder, 'refused.csv', sampleCsv(c.frames, c.values));
      const run = spawnSync(envhostPath, ['fit', path, '--tolerance', '0.1', '-o', '-']);
      assert.notEqual(run.status, 0, c.name);
      assert.equal(run.stderr.toString().trim(), `envhost: error: ${caught.message}`, c.name);
    }
  }
});

test('a fit of more keys than maxKeys is refused, saying how many it needs', () => {
  const {frames, values} = sampled(200, (t) => Math.sin(t / 10));
  const needed = engine.fitWithReport(frames, values, 1e-4);
  needed.curve.delete();
  assert.throws(() => engine.fit(frames, values, 1e-4, {maxKeys: needed.report.keys - 1}),
    {name: 'EnvelopeError', message: `the fit needs ${needed.report.keys} keys, more than maxKeys ${needed.report.keys - 1}`});
  engine.fit(frames, values, 1e-4, {maxKeys: needed.report.keys}).delete();
  for (const maxKeys of [0, 1.5, -3, 'two']) {
    assert.throws(() => engine.fit(frames, values, 1e-4, {maxKeys}), /maxKeys must be a whole number from 1/);
  }
});

test('fits, kept or refused, leave the heap as it was', () => {
  const {frames, values} = sampled(500, (t) => Math.cos(t / 30) + (t > 250 ? 1 : 0));
  const fitOnce = () => {
    engine.fit(frames, values, 1e-3).delete();
    assert.throws(() => engine.fit([0, 0], [1, 1], 1e-3));
    assert.throws(() => engine.fit(frames, values, 1e-3, {maxKeys: 1}));
  };
  fitOnce();
  const before = engine.heapInUse();
  for (let i = 0; i < 20; i++) fitOnce();
  assert.equal(engine.heapInUse(), before);
});
