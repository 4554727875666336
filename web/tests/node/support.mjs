// What the node tests share: the built library, the native envhost to compare with, curves
// to compare on, a seeded random source and exact float comparison.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';

export const sourceDir = fileURLToPath(new URL('../../..', import.meta.url));
// The built package folder and the native tool, as CTest passes them.
export const packageDir = process.env.ENVELOPE_WEB_PACKAGE;
export const envhostPath = process.env.ENVHOST ?? '';

export async function loadEngine() {
  if (!packageDir) throw new Error('ENVELOPE_WEB_PACKAGE names no built package folder');
  const {default: createEnvelope} = await import(join(packageDir, 'envelope.mjs'));
  return createEnvelope();
}

// Runs the native tool; answers its standard output as bytes.
export function envhost(args, input) {
  return execFileSync(envhostPath, args, {input, maxBuffer: 1 << 28});
}

export function scratchFolder(t) {
  const folder = mkdtempSync(join(tmpdir(), 'envelope-web-'));
  t.after(() => rmSync(folder, {recursive: true, force: true}));
  return folder;
}

export function writeScratch(folder, name, contents) {
  const path = join(folder, name);
  writeFileSync(path, contents);
  return path;
}

// Every curve file of the examples and of the tests that the tool reads without error.
export function exampleCurves() {
  const folders = ['examples', 'tests/interchange/curves', 'tests/tools/curves'];
  return folders.flatMap((folder) => readdirSync(join(sourceDir, folder))
    .filter((name) => name.endsWith('.json'))
    .map((name) => ({name: `${folder}/${name}`, path: join(sourceDir, folder, name),
      text: readFileSync(join(sourceDir, folder, name), 'utf8')})));
}

// A small deterministic generator (mulberry32), so that a failing case can be run again.
export function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const TYPES = ['constant', 'linear', 'hermite'];

// A curve file's text with `count` keys of random types, frames, values and TCB components.
export function randomCurveText(next, count) {
  const keys = [];
  let frame = Math.fround((next() - 0.5) * 100);
  for (let i = 0; i < count; i++) {
    frame = Math.fround(frame + 0.01 + next() * 20);
    const type = TYPES[Math.floor(next() * 3)];
    const key = {frame, value: Math.fround((next() - 0.5) * 50), type};
    if (type === 'hermite') {
      key.tension = Math.fround(next() * 2 - 1);
      key.bias = Math.fround(next() * 2 - 1);
      key.continuity = Math.fround(next() * 2 - 1);
    }
    keys.push(key);
  }
  return JSON.stringify({insertType: TYPES[Math.floor(next() * 3)], keys});
}

// Times over and around the keys' frames: each frame, the floats beside it, random times, a
// few far outside, and one that is not a number.
export function timesAround(frames, next, count) {
  const times = [-Infinity, Infinity, -1e30, 1e30, NaN];
  const first = frames.length ? frames[0] : -10;
  const last = frames.length ? frames[frames.length - 1] : 10;
  for (const frame of frames) times.push(frame, nextFloat(frame, -1), nextFloat(frame, 1));
  while (times.length < count) times.push(Math.fround(first - 5 + next() * (last - first + 10)));
  return Float32Array.from(times);
}

const bits = new Float32Array(1);
const bitsView = new Int32Array(bits.buffer);
export function nextFloat(value, direction) {
  bits[0] = value;
  if (value === 0) return direction * 1.4e-45;
  bitsView[0] += (value > 0) === (direction > 0) ? 1 : -1;
  return bits[0];
}

// A float as envhost writes it, read back exactly.
export function parseToolFloat(text) {
  const special = {nan: NaN, inf: Infinity, '-inf': -Infinity};
  return Math.fround(text in special ? special[text] : Number(text));
}

// Equality of floats bit for bit (NaN equals NaN, 0 and -0 differ).
export function sameFloat(a, b) {
  return Object.is(a, b);
}

// envhost eval's values at the times, in order.
export function toolValues(curvePath, times, extra = []) {
  const args = ['eval', '--no-header', ...extra, curvePath, '--', ...Array.from(times, (t) => toolTime(t))];
  const lines = envhost(args).toString().trim().split('\n');
  return lines.map((line) => parseToolFloat(line.slice(line.indexOf(',') + 1)));
}

function toolTime(time) {
  if (Number.isNaN(time)) return 'nan';
  if (time === Infinity) return 'inf';
  if (time === -Infinity) return '-inf';
  return Object.is(time, -0) ? '-0' : String(time);
}
