// The library's evaluation speed under Node.js: evaluateMany over 10^6 ascending times, and
// evaluate() one call at a time, on a curve of 1,000 random Hermite, linear and constant keys.
// Compare with the native batch: envelope_bench --benchmark_filter='Batch/CalculateFloats/1000$'
// (and the native loop of GetFloat calls: --benchmark_filter='Eval/GetFloat/Sequential/1000$').
// Usage: node web/bench/evaluate.mjs [PACKAGE_FOLDER]   (default: build/wasm/web/package)
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const packageDir = resolve(process.argv[2] ?? join(root, 'build/wasm/web/package'));
const {default: createEnvelope} = await import(join(packageDir, 'envelope.mjs'));
const engine = await createEnvelope();

function randomCurve(count) {
  let state = 7;
  const next = () => ((state = (state * 1103515245 + 12345) >>> 0) / 4294967296);
  const types = ['constant', 'linear', 'hermite'];
  const keys = Array.from({length: count}, (_, i) => ({frame: i * 10, value: next() * 100 - 50, type: types[i % 3],
    tension: next() - 0.5, bias: next() - 0.5, continuity: next() - 0.5}));
  return engine.Curve.fromObject({keys});
}

// The best of `rounds` runs, in nanoseconds per value.
function best(rounds, values, run) {
  let fastest = Infinity;
  for (let r = 0; r < rounds; r++) {
    const started = process.hrtime.bigint();
    run();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - started));
  }
  return fastest / values;
}

const curve = randomCurve(1000);
const count = 1_000_000;
const times = new Float32Array(count).map((_, i) => (i / count) * 10_000);
let sink = 0;
const many = best(7, count, () => { sink += curve.evaluateMany(times)[count - 1]; });
const single = best(3, count / 10, () => { for (let i = 0; i < count / 10; i++) sink += curve.evaluate(times[i * 10]); });
console.log(`evaluateMany, 10^6 ascending times, 1,000 keys: ${many.toFixed(1)} ns per value`);
console.log(`evaluate, one call per value:                  ${single.toFixed(1)} ns per value`);
if (Number.isNaN(sink)) console.log('(a value was not a number)');
curve.delete();
