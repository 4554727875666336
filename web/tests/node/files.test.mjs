// The library's curve files, project files, exports and imports are envhost's, byte for byte
// and message for message.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {basename, join} from 'node:path';
import {test} from 'node:test';

import {envhost, envhostPath, exampleCurves, loadEngine, random, randomCurveText, scratchFolder,
  sourceDir, writeScratch} from './support.mjs';

const engine = await loadEngine();
const skip = envhostPath ? false : 'ENVHOST names no native envhost to compare with';

// Example curves and random ones, whose numbers span the float's magnitudes.
function curveFiles(t) {
  const folder = scratchFolder(t);
  const files = exampleCurves();
  const next = random(99);
  for (let i = 0; i < 8; i++) {
    const scale = 10 ** Math.floor(next() * 60 - 30);
    const text = randomCurveText(next, 1 + Math.floor(next() * 40)).replace(/"value":(-?[\d.e+-]+)/g,
      (_, v) => `"value":${Math.fround(Number(v) * scale)}`);
    files.push({name: `random-${i}.json`, path: writeScratch(folder, `random-${i}.json`, text), text});
  }
  return files;
}

function withCurve(text, source, use) {
  const curve = engine.Curve.fromJSON(text, source);
  try {
    return use(curve);
  } finally {
    curve.delete();
  }
}

test('writeProject gives what envhost save gives, and the curve read back what show gives', {skip}, (t) => {
  for (const {name, path, text} of curveFiles(t)) {
    const saved = envhost(['save', path, '-o', '-']);
    const shown = envhost(['show', '-', '--record', '0'], saved).toString();
    withCurve(text, path, (curve) => {
      const written = engine.writeProject([curve]);
      assert.deepEqual(Buffer.from(written), saved, name);
      const [back] = engine.readProject(written, 'saved.tov').curves;
      assert.equal(back.curve.toJSON(), shown, name);
      // A curve file's text written by the library reads back as the same curve.
      withCurve(back.curve.toJSON(), 'again.json', (again) => assert.equal(again.toJSON(), shown, name));
      back.curve.delete();
    });
  }
});

test('several curves make one project file, as envhost save makes it', {skip}, (t) => {
  const files = curveFiles(t);
  const curves = files.map(({text, path}) => engine.Curve.fromJSON(text, path));
  try {
    assert.deepEqual(Buffer.from(engine.writeProject(curves)), envhost(['save', ...files.map((f) => f.path), '-o', '-']));
  } finally {
    for (const curve of curves) curve.delete();
  }
});

test('readProject gives the curves envhost show gives, and check\'s report', {skip}, (t) => {
  const files = curveFiles(t).slice(0, 4);
  const folder = scratchFolder(t);
  const project = writeScratch(folder, 'curves.tov', envhost(['save', ...files.map((f) => f.path), '-o', '-']));
  const read = engine.readProject(readFileSync(project), project);
  assert.equal(read.curves.length, files.length);
  read.curves.forEach((entry, i) => {
    assert.equal(entry.curve.toJSON(), envhost(['show', project, '--record', String(i)]).toString());
    entry.curve.delete();
  });
  assert.equal(read.report, envhost(['check', project]).toString());
  assert.deepEqual(read.problems, []);
});

// The message and hint envhost gives for a file, from its standard error.
function toolError(args) {
  const run = spawnSync(envhostPath, args, {encoding: 'utf8'});
  const line = (prefix) => run.stderr.split('\n').find((l) => l.startsWith(prefix))?.slice(prefix.length) ?? '';
  return {message: line('envhost: error: '), hint: line('envhost: hint: ')};
}

test('a curve file that cannot be read is refused with envhost\'s message and hint', {skip}, (t) => {
  const folder = scratchFolder(t);
  const texts = [
    '{"keys": [{"frame": 1, "value": 2, "type": "cubic"}]}',
    '{"keys": [{"frame": 1, "type": "linear"}]}',
    '{"keys": [{"frame": 1, "value": 2, "type": "linear"}, {"frame": 1, "value": 3, "type": "linear"}]}',
    '{"keys": [{"frame": 1e99, "value": 2, "type": "linear"}]}',
    '{"keys": []',
    '{"insertType": "linear"}',
    '[1, 2]',
    '',
  ];
  texts.forEach((text, i) => {
    const path = writeScratch(folder, `bad-${i}.json`, text);
    const expected = toolError(['eval', path, '0']);
    assert.notEqual(expected.message, '', text);
    assert.throws(() => engine.Curve.fromJSON(text, path), (error) =>
      error instanceof engine.EnvelopeError && error.message === expected.message && error.hint === expected.hint, text);
  });
});

test('a file that is no project is refused with envhost\'s message', {skip}, (t) => {
  const path = writeScratch(scratchFolder(t), 'not.tov', 'TOVPROJ but not really');
  const expected = toolError(['check', path]);
  assert.throws(() => engine.readProject(readFileSync(path), path), (error) => error.message === expected.message);
});

// Importing the file gives envhost import's curve, or envhost's refusal (a Hermite curve's
// glTF has a CUBICSPLINE sampler, which import takes only resampled).
function checkImport(folder, name, bytes) {
  const file = writeScratch(folder, name, bytes);
  const read = () => (/\.gl(b|tf)$/.test(name) ? engine.importGltf(bytes, file) : engine.importCsv(bytes, file));
  const native = spawnSync(envhostPath, ['import', file, '-o', '-'], {encoding: 'utf8'});
  if (native.status !== 0) {
    const message = native.stderr.split('\n')[0].replace(/^envhost: error: /, '');
    assert.throws(read, (error) => error.message === message, name);
    return;
  }
  const imported = read();
  assert.equal(imported.toJSON(), native.stdout, `${name} imported`);
  imported.delete();
}

test('exports are envhost export\'s, and imports envhost import\'s', {skip}, (t) => {
  const folder = scratchFolder(t);
  const formats = [['glb', []], ['gltf', []], ['csv', []], ['keys-csv', ['--keys']], ['bezier', []],
    ['csv', ['--step', '0.25', '--fps', '30']]];
  for (const {name, path, text} of curveFiles(t).slice(0, 6)) {
    withCurve(text, path, (curve) => {
      const base = basename(path).replace(/\.json$/, '');
      for (const [format, extra] of formats) {
        const options = {name: base, fps: extra.includes('--fps') ? 30 : 0, step: extra.includes('--step') ? 0.25 : 1};
        const expected = envhost(['export', path, '--format', format === 'keys-csv' ? 'csv' : format, ...extra, '-o', '-']);
        const exported = engine.exportCurve(curve, format, options);
        assert.deepEqual(Buffer.from(exported), expected, `${name} as ${format} ${extra.join(' ')}`);
        if (format === 'keys-csv' || format === 'glb') checkImport(folder, `${base}.${format === 'glb' ? 'glb' : 'csv'}`, exported);
      }
    });
  }
});

// Assets changed since envhost wrote them: their recorded keys no longer make the sampler, and
// the import says so, or reads the samples, as envhost import does.
test('an asset changed since it was written is imported as envhost imports it', {skip}, (t) => {
  const folder = scratchFolder(t);
  for (const name of ['edited-tangent.gltf', 'edited-hold.gltf', 'record-short.gltf']) {
    checkImport(folder, name, readFileSync(join(sourceDir, 'tests/interchange/bad', name)));
  }
});
