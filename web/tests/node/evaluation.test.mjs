// The library's values equal envhost eval's bit for bit, one at a time and in batches, on
// every example curve and on random curves.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {envhostPath, exampleCurves, loadEngine, random, randomCurveText, sameFloat, scratchFolder, timesAround,
  toolValues, writeScratch} from './support.mjs';

const engine = await loadEngine();
const skip = envhostPath ? false : 'ENVHOST names no native envhost to compare with';

function firstDifference(times, expected, curve) {
  const batch = curve.evaluateMany(times);
  for (let i = 0; i < times.length; i++) {
    const one = curve.evaluate(times[i]);
    if (!sameFloat(one, expected[i]) || !sameFloat(batch[i], expected[i])) {
      return `at time ${times[i]}: envhost ${expected[i]}, evaluate ${one}, evaluateMany ${batch[i]}`;
    }
  }
  return null;
}

// The times with and without the one that is not a number: a batch without one goes to the
// module's batch evaluation, a batch with one time by time.
function compare(t, name, text, path, next, count) {
  const curve = engine.Curve.fromJSON(text, name);
  t.after(() => curve.delete());
  const frames = curve.keys().map((key) => key.frame);
  const times = timesAround(frames, next, count);
  const expected = toolValues(path, times);
  assert.equal(firstDifference(times, expected, curve), null, name);
  const numbers = times.filter((time) => !Number.isNaN(time));
  const expectedNumbers = expected.filter((_, i) => !Number.isNaN(times[i]));
  assert.equal(firstDifference(numbers, expectedNumbers, curve), null, `${name}, every time a number`);
}

test('every example curve evaluates as envhost eval does', {skip}, (t) => {
  const next = random(1);
  for (const {name, path, text} of exampleCurves()) compare(t, name, text, path, next, 3000);
});

test('random curves evaluate as envhost eval does', {skip}, (t) => {
  const folder = scratchFolder(t);
  for (let seed = 1; seed <= 12; seed++) {
    const next = random(seed);
    const text = randomCurveText(next, 1 + Math.floor(next() * 60));
    compare(t, `random curve ${seed}`, text, writeScratch(folder, `random-${seed}.json`, text), next, 2500);
  }
});

test('evaluateMany takes any array of times and answers a Float32Array of the same length', () => {
  const curve = engine.Curve.fromObject({keys: [{frame: 0, value: 0, type: 'linear'}, {frame: 10, value: 5, type: 'linear'}]});
  try {
    assert.deepEqual(Array.from(curve.evaluateMany([0, 2, 10, 20])), [0, 1, 5, 5]);
    const empty = curve.evaluateMany(new Float32Array(0));
    assert.ok(empty instanceof Float32Array);
    assert.equal(empty.length, 0);
    const many = curve.evaluateMany(new Float32Array(1_000_000).map((_, i) => i / 100_000));
    assert.equal(many.length, 1_000_000);
    assert.equal(many[500_000], 2.5);
  } finally {
    curve.delete();
  }
});
