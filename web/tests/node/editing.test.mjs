// Key editing through the library: the module's answers, its refusals as errors that say why,
// and the memory of curves given back.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {loadEngine} from './support.mjs';

const engine = await loadEngine();

function threeKeys() {
  return engine.Curve.fromObject({keys: [
    {frame: 0, value: 1, type: 'linear'},
    {frame: 10, value: 4, type: 'hermite', tension: 0.5, bias: -0.25, continuity: 0},
    {frame: 20, value: 2, type: 'constant'},
  ]});
}

test('keys read back as they were given, with the types by name', () => {
  const curve = threeKeys();
  try {
    assert.equal(curve.keyCount, 3);
    assert.deepEqual(curve.key(1), {frame: 10, value: 4, type: 'hermite', tension: 0.5, bias: -0.25, continuity: 0});
    assert.deepEqual(curve.keys().map((k) => k.type), ['linear', 'hermite', 'constant']);
    // A key that is not Hermite has no TCB components.
    assert.equal(curve.tension(0), 0);
    assert.equal(curve.insertType, 'hermite');
  } finally {
    curve.delete();
  }
});

test('edits reshape the curve as the module computes it', () => {
  const curve = threeKeys();
  try {
    // Key 1's tension shapes the Hermite segment it starts, not the linear one before it.
    const before = curve.evaluate(15);
    curve.setTension(1, -0.5);
    assert.notEqual(curve.evaluate(15), before);
    assert.equal(curve.evaluate(5), 2.5);
    curve.setType(1, 'linear');
    assert.equal(curve.evaluate(15), 3);
    curve.setValue(0, 3);
    assert.equal(curve.evaluate(5), 3.5);
    curve.setFrame(2, 30);
    assert.equal(curve.frame(2), 30);
    // Adding at a frame that has a key answers that key's index.
    assert.equal(curve.addKey(10), 1);
    assert.equal(curve.addKey(15), 2);
    assert.equal(curve.keyCount, 4);
    curve.deleteKey(2);
    assert.deepEqual(curve.keys().map((k) => k.frame), [0, 10, 30]);
  } finally {
    curve.delete();
  }
});

test('refusals are errors that say why, and leave the curve as it was', () => {
  const curve = threeKeys();
  const cases = [
    [() => curve.setFrame(1, 20), /key 1 cannot move to frame 20: it must stay before key 2 at frame 20/],
    [() => curve.setFrame(1, -3), /key 1 cannot move to frame -3: it must stay after key 0 at frame 0/],
    [() => curve.setFrame(1, NaN), /must be a number/],
    [() => curve.setTension(0, 0.5), /key 0 is linear: only a hermite key has a tension/],
    [() => curve.setType(0, 'bezier'), /unknown key type "bezier"/],
    [() => curve.setValue(3, 1), /there is no key 3: the curve has 3 keys/],
    [() => curve.deleteKey(-1), /there is no key -1/],
    [() => curve.frame(7), /there is no key 7/],
    [() => curve.addKey(NaN), /must be a number/],
  ];
  try {
    const before = JSON.stringify(curve.toObject());
    for (const [edit, message] of cases) {
      assert.throws(edit, (error) => error instanceof engine.EnvelopeError && message.test(error.message), String(message));
    }
    assert.equal(JSON.stringify(curve.toObject()), before);
  } finally {
    curve.delete();
  }
  assert.throws(() => curve.evaluate(0), /the curve was deleted/);
});

test('tangent slopes are the module\'s tangents per frame', () => {
  const curve = engine.Curve.fromObject({keys: [
    {frame: 0, value: 0, type: 'hermite'}, {frame: 10, value: 10, type: 'hermite'}, {frame: 20, value: 20, type: 'hermite'},
  ]});
  try {
    // On a straight line of Hermite keys with no TCB the curve leaves and arrives with slope 1.
    assert.deepEqual(curve.tangentSlopes(1), {incoming: 1, outgoing: 1});
    assert.equal(curve.tangentSlopes(0).incoming, null);
    assert.equal(curve.tangentSlopes(2).outgoing, null);
  } finally {
    curve.delete();
  }
});

test('a hundred thousand curves made and deleted leave the heap as it was', () => {
  const warm = threeKeys();
  warm.delete();
  const before = engine.heapInUse();
  for (let i = 0; i < 100_000; i++) {
    const curve = new engine.Curve();
    curve.addKey(i);
    if (i % 2) curve.delete(); else curve[Symbol.dispose]();
  }
  assert.equal(engine.heapInUse(), before);
});
