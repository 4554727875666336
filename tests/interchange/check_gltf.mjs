// Checks envhost's glTF export with two readers that envhost's code has no part in: the
// Khronos glTF validator, and three.js's glTF loader with the interpolants it sets up. Also
// checks `import` of glTF animations, envhost's own and ones written here by hand.
//
// Usage: node check_gltf.mjs ENVHOST WORK_DIR EXAMPLES_DIR CURVES_DIR
//
// For each curve of the table below, exported as .gltf and .glb:
// - the validator reports no error and no warning;
// - the sampler has the expected interpolation, the asset records its frame rate and time
//   shift, and every constant segment inside a CUBICSPLINE sampler has its hold key no further
//   than 1/1000 of the segment before the next key;
// - three.js evaluates the animation at many times before, between, on and after the keys to
//   `envhost eval`'s values within TOLERANCE of the curve's range; within the hold key's window
//   before a key that ends a constant segment, within the jump at that key.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import validator from 'gltf-validator';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';

// The asset's times are 32-bit floats in seconds: rounding them moves a segment's normalised
// position by a few float steps of the time over the segment's duration, and the 32-bit
// tangents and results add a few float steps of the values. For the curves here that stays
// well below this share of the curve's range.
const TOLERANCE = 5e-6;

const [envhost, work, examples, curves] = process.argv.slice(2);
fs.mkdirSync(work, { recursive: true });

// three's file loader, which reads the data URI of a .gltf, reports progress with the browser's
// ProgressEvent, which Node lacks.
globalThis.ProgressEvent ??= class ProgressEvent extends Event {
    constructor(type, init = {}) {
        super(type);
        Object.assign(this, init);
    }
};

const table = [
    { file: path.join(examples, 'demo-curve.json'), interpolation: 'CUBICSPLINE' },
    { file: path.join(examples, 'demo-curve.json'), interpolation: 'CUBICSPLINE', fps: 30 },
    { file: path.join(examples, 'ramp.json'), interpolation: 'CUBICSPLINE' },
    { file: path.join(curves, 'constant-inside-cubic.json'), interpolation: 'CUBICSPLINE' },
    { file: path.join(curves, 'negative-first-frame.json'), interpolation: 'CUBICSPLINE' },
    { file: path.join(curves, 'one-key.json'), interpolation: 'STEP' },
    { file: path.join(curves, 'linear-only.json'), interpolation: 'LINEAR' },
    { file: path.join(curves, 'constant-only.json'), interpolation: 'STEP' },
    { file: path.join(curves, 'linear-and-constant.json'), interpolation: 'CUBICSPLINE' },
    { file: path.join(curves, 'uneven-tcb.json'), interpolation: 'CUBICSPLINE', fps: 1000 },
];

const f32 = Math.fround;
// The float just above or below.
const view = new DataView(new ArrayBuffer(4));
function nextFloat(x, direction) {
    view.setFloat32(0, x);
    const bits = view.getUint32(0);
    if (x === 0) return direction * 1.4e-45;
    view.setUint32(0, bits + ((x > 0) === (direction > 0) ? 1 : -1));
    return view.getFloat32(0);
}

function run(...args) {
    return execFileSync(envhost, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
}

// `envhost eval` at each frame, as floats.
function evaluate(curve, frames) {
    const out = run('eval', '--no-header', curve, '--', ...frames.map(String));
    return out.trim().split('\n').map((line) => Number(line.split(',')[1]));
}

async function validate(file) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { uri: path.basename(file) });
    const issues = report.issues;
    assert.equal(issues.numErrors, 0, `${file}: validator errors: ${JSON.stringify(issues.messages)}`);
    assert.equal(issues.numWarnings, 0, `${file}: validator warnings: ${JSON.stringify(issues.messages)}`);
    return report;
}

async function load(file) {
    const bytes = fs.readFileSync(file);
    const data = file.endsWith('.glb') ? bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)
                                       : bytes.toString('utf8');
    return new GLTFLoader().parseAsync(data, '');
}

// Frames to compare at: evenly spread over the keys' range and a fifth beyond it on each
// side, each key's frame and the floats just around it, and the middle of each segment.
function framesFor(keys) {
    const first = keys[0].frame;
    const last = keys[keys.length - 1].frame;
    const margin = Math.max((last - first) / 5, 1);
    const frames = [];
    for (let i = 0; i <= 500; i++) frames.push(f32(first - margin + ((last - first + 2 * margin) * i) / 500));
    keys.forEach((key, k) => {
        frames.push(key.frame, nextFloat(key.frame, -1), nextFloat(key.frame, 1));
        if (k + 1 < keys.length) frames.push(f32((key.frame + keys[k + 1].frame) / 2));
    });
    return frames;
}

function rangeOf(keys) {
    const values = keys.map((key) => key.value);
    const range = Math.max(...values) - Math.min(...values);
    return range > 0 ? range : Math.max(1e-30, ...values.map(Math.abs));
}

for (const entry of table) {
    const name = path.basename(entry.file, '.json') + (entry.fps ? `-${entry.fps}fps` : '');
    const keys = JSON.parse(fs.readFileSync(entry.file, 'utf8')).keys;
    const fps = entry.fps ?? 24;
    const frameAtZero = Math.min(0, keys[0].frame);
    const seconds = (frame) => f32((frame - frameAtZero) / fps);
    const frames = framesFor(keys);
    const expected = evaluate(entry.file, frames);
    const scale = rangeOf(keys);

    for (const format of ['gltf', 'glb']) {
        test(`${name}.${format}: valid, and three.js evaluates it as envhost does`, async () => {
            const file = path.join(work, `${name}.${format}`);
            run('export', entry.file, '--format', format, ...(entry.fps ? ['--fps', String(entry.fps)] : []), '-o', file);
            await validate(file);

            const gltf = await load(file);
            assert.deepEqual(gltf.parser.json.asset.extras, { framesPerSecond: fps, frameAtTimeZero: frameAtZero });
            const sampler = gltf.parser.json.animations[0].samplers[0];
            assert.equal(sampler.interpolation, entry.interpolation);
            assert.equal(gltf.animations.length, 1);
            const [track] = gltf.animations[0].tracks;
            assert.equal(gltf.animations[0].tracks.length, 1);
            // The track drives the morph weight of the mesh in the scene.
            const [targetName, property] = track.name.split('.');
            assert.equal(property, 'morphTargetInfluences');
            const mesh = gltf.scene.getObjectByName(targetName);
            assert.ok(mesh?.isMesh && mesh.morphTargetInfluences.length === 1, `${track.name} names no morphed mesh`);

            // The windows before the keys that end a constant segment, where the jump to the
            // key's value happens early: from the hold key inside a cubic spline, and for
            // every sampler from the 32-bit time of the key, onto which frames just below it
            // round.
            const windows = [];
            for (let k = 0; k + 1 < keys.length; k++) {
                if (keys[k].type !== 'constant') continue;
                const end = seconds(keys[k + 1].frame);
                let from = end;
                if (entry.interpolation === 'CUBICSPLINE') {
                    const start = end - (end - seconds(keys[k].frame)) / 1000;
                    from = Array.from(track.times).find((t) => t >= start && t < end);
                    assert.ok(from !== undefined, `segment ${k}: no hold key within 1/1000 of the segment before key ${k + 1}`);
                }
                windows.push({ from, frame: keys[k + 1].frame, jump: Math.abs(keys[k + 1].value - keys[k].value) });
            }
            const holdKeys = entry.interpolation === 'CUBICSPLINE' ? windows.length : 0;
            assert.equal(track.times.length, keys.length + holdKeys);

            const interpolant = track.createInterpolant();
            let worst = 0;
            frames.forEach((frame, i) => {
                const t = seconds(frame);
                const got = interpolant.evaluate(t)[0];
                const error = Math.abs(got - expected[i]) / scale;
                const window = windows.find((w) => t >= w.from && frame < w.frame);
                if (window) {
                    assert.ok(error <= window.jump / scale + TOLERANCE, `frame ${frame}: ${got} against ${expected[i]} in a hold window`);
                } else {
                    worst = Math.max(worst, error);
                    assert.ok(error <= TOLERANCE, `frame ${frame} (${t} s): three.js ${got}, envhost ${expected[i]}`);
                }
            });
            console.log(`# ${name}.${format}: ${entry.interpolation}, largest difference ${worst.toExponential(2)} of the range`);
        });
    }

    if (entry.interpolation !== 'CUBICSPLINE') {
        test(`${name}: the ${entry.interpolation} sampler imports back to the same keys, from envhost's record and from the samples`, () => {
            const file = path.join(work, `${name}.gltf`);
            const imported = JSON.parse(run('import', file, '-o', '-')).keys;
            assert.deepEqual(imported.map((key) => [key.frame, key.value, key.type]),
                             keys.map((key) => [key.frame, key.value, key.type]));
            // Without the record, as another tool writes it: the samples' frames and values.
            const foreign = JSON.parse(fs.readFileSync(file, 'utf8'));
            delete foreign.animations[0].samplers[0].extras;
            const foreignFile = path.join(work, `${name}-foreign.gltf`);
            fs.writeFileSync(foreignFile, JSON.stringify(foreign));
            const sampled = JSON.parse(run('import', foreignFile, '-o', '-')).keys;
            const type = entry.interpolation === 'STEP' ? 'constant' : 'linear';
            assert.deepEqual(sampled.map((key) => [key.frame, key.value, key.type]),
                             keys.map((key) => [key.frame, key.value, type]));
        });
    } else {
        test(`${name}: the CUBICSPLINE sampler imports exactly from envhost's record, is refused from elsewhere, and resampled on request`, async () => {
            const file = path.join(work, `${name}.glb`);
            const exact = JSON.parse(run('import', file, '-o', '-')).keys;
            assert.deepEqual(exact.map((key) => [key.frame, key.value, key.type]),
                             keys.map((key) => [key.frame, key.value, key.type]));
            // The same asset without the keys envhost records in the sampler's extras, as
            // another tool would write it.
            const foreign = JSON.parse(fs.readFileSync(path.join(work, `${name}.gltf`), 'utf8'));
            delete foreign.animations[0].samplers[0].extras;
            const foreignFile = path.join(work, `${name}-foreign.gltf`);
            fs.writeFileSync(foreignFile, JSON.stringify(foreign));
            const refused = spawnSync(envhost, ['import', foreignFile, '-o', '-'], { encoding: 'utf8' });
            assert.equal(refused.status, 2);
            assert.match(refused.stderr, /is CUBICSPLINE: .*--resample STEP bakes it into linear keys/);
            const tooMany = spawnSync(envhost, ['import', file, '--resample', '1e-5', '-o', '-'], { encoding: 'utf8' });
            assert.equal(tooMany.status, 2);
            assert.match(tooMany.stderr, /^envhost: error: .*[.]glb: --resample 1e-05 makes more than a million keys over frames .*; choose a larger step$/m);

            const resampled = JSON.parse(run('import', file, '--resample', '0.5', '-o', '-')).keys;
            assert.ok(resampled.every((key) => key.type === 'linear'));
            for (const key of keys) assert.ok(resampled.some((r) => r.frame === key.frame && r.value === key.value));
            // At its keys the resampled curve is the spline as three.js evaluates it.
            const interpolant = (await load(file)).animations[0].tracks[0].createInterpolant();
            for (const key of resampled) {
                const got = interpolant.evaluate(seconds(key.frame))[0];
                assert.ok(Math.abs(got - key.value) / scale <= TOLERANCE, `frame ${key.frame}: ${key.value}, three.js ${got}`);
            }
        });
    }
}

// Assets written here, as other tools write them: no extras, a buffer in a file of its own,
// times and values interleaved in one buffer view.
function handWritten(interpolation, times, values, folder) {
    const floats = new Float32Array(times.flatMap((t, i) => [t, values[i]]));
    fs.writeFileSync(path.join(folder, 'keys.bin'), Buffer.from(floats.buffer));
    const asset = {
        asset: { version: '2.0' },
        buffers: [{ byteLength: floats.byteLength, uri: 'keys.bin' }],
        bufferViews: [{ buffer: 0, byteLength: floats.byteLength, byteStride: 8 }],
        accessors: [
            { bufferView: 0, componentType: 5126, count: times.length, type: 'SCALAR', min: [times[0]], max: [times.at(-1)] },
            { bufferView: 0, byteOffset: 4, componentType: 5126, count: times.length, type: 'SCALAR' },
        ],
        nodes: [{}],
        animations: [{ samplers: [{ input: 0, output: 1, interpolation }], channels: [{ sampler: 0, target: { node: 0, path: 'weights' } }] }],
    };
    const file = path.join(folder, `${interpolation}.gltf`);
    fs.writeFileSync(file, JSON.stringify(asset));
    return file;
}

test('STEP and LINEAR animations of another writer import exactly', () => {
    const folder = path.join(work, 'hand-written');
    fs.mkdirSync(folder, { recursive: true });
    const times = [0, 0.5, 1.25, 2];
    const values = [1, -2.5, 0.125, 3];
    for (const [interpolation, type] of [['STEP', 'constant'], ['LINEAR', 'linear']]) {
        const file = handWritten(interpolation, times, values, folder);
        const keys = JSON.parse(run('import', file, '--fps', '8', '-o', '-')).keys;
        assert.deepEqual(keys, times.map((t, i) => ({ frame: t * 8, value: values[i], type })));
    }
});

// Without envhost's record a frame is the shortest float whose 32-bit time is the asset's: where
// several frames share that time (19.41772 and 19.417725 at 30 fps, 69 s from time zero), the
// frame written may come back one float step off; with the record it comes back as it was.
test('a frame sharing its 32-bit time with a shorter one comes back exactly only with the record', () => {
    const keys = [
        { frame: -49.325714111328125, value: 97.343017578125, type: 'linear' },
        { frame: -19.564189910888672, value: -12.210687637329102, type: 'linear' },
        { frame: 19.417724609375, value: 67.5460433959961, type: 'linear' },
    ];
    const curve = path.join(work, 'shared-time.json');
    fs.writeFileSync(curve, JSON.stringify({ keys }));
    const file = path.join(work, 'shared-time.gltf');
    run('export', curve, '--fps', '30', '--format', 'gltf', '-o', file);
    const frames = (input) => JSON.parse(run('import', input, '-o', '-')).keys.map((key) => f32(key.frame));
    assert.deepEqual(frames(file), keys.map((key) => f32(key.frame)));

    const foreign = JSON.parse(fs.readFileSync(file, 'utf8'));
    delete foreign.animations[0].samplers[0].extras;
    const foreignFile = path.join(work, 'shared-time-foreign.gltf');
    fs.writeFileSync(foreignFile, JSON.stringify(foreign));
    const sampled = frames(foreignFile);
    assert.deepEqual(sampled, [-49.325714, -19.56419, 19.41772].map(f32));
    const seconds = (frame) => f32((frame - keys[0].frame) / 30);
    sampled.forEach((frame, k) => assert.equal(seconds(frame), seconds(keys[k].frame), `key ${k}`));
    assert.notEqual(sampled[2], keys[2].frame);
});

test('import warns of TCB components outside -1 to 1 in the keys envhost recorded, as reading a curve file does', () => {
    const curve = path.join(work, 'wide-tcb.json');
    fs.writeFileSync(curve, JSON.stringify({ keys: [
        { frame: 0, value: 0, type: 'hermite', tension: 2, bias: 0, continuity: 0 },
        { frame: 10, value: 1, type: 'hermite', tension: 0, bias: 0, continuity: -3 },
    ] }));
    const glb = path.join(work, 'wide-tcb.glb');
    assert.equal(spawnSync(envhost, ['export', curve, '-o', glb]).status, 0);
    const imported = spawnSync(envhost, ['import', glb, '-o', '-'], { encoding: 'utf8' });
    assert.equal(imported.status, 0, imported.stderr);
    assert.match(imported.stderr, /^envhost: warning: .*wide-tcb[.]glb: key 0: "tension" 2 lies outside -1 to 1 \(and 1 more TCB components\): the module takes it/m);
    assert.deepEqual(JSON.parse(imported.stdout).keys.map((key) => [key.tension, key.continuity]), [[2, 0], [0, -3]]);
});
