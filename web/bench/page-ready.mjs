// How soon the editor page is ready (library loaded, example curve drawn) after navigation, each
// run in a fresh headless Chromium, with the phases of its load (web/tools/load-phases.mjs):
// the median and the range of each over the runs.
// With SLOWDOWN (a number), the page's CPU runs that many times slower, as on a slower or busy
// machine (Chromium's CPU throttling).
// Usage: node web/bench/page-ready.mjs [EDITOR_FOLDER] [RUNS] [SLOWDOWN]
//        (default: build/wasm/web/editor, 15 runs, no slowdown)
// Needs the build's playwright-core (web/tests, npm ci) and Debian's chromium.
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {loadPhases} from '../tools/load-phases.mjs';
import {serve} from '../tools/serve.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const folder = resolve(process.argv[2] ?? join(root, 'build/wasm/web/editor'));
const runs = Number(process.argv[3] ?? 15);
const slowdown = Number(process.argv[4] ?? 1);
const npmDir = process.env.WEB_NPM_DIR ?? join(root, 'build/wasm/web/tests/npm');
const {chromium} = createRequire(join(npmDir, 'package.json'))('playwright-core');

async function loadOnce(url) {
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', args});
  try {
    const page = await browser.newPage({viewport: {width: 1280, height: 720}});
    if (slowdown > 1) {
      const session = await page.context().newCDPSession(page);
      await session.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
    }
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready, null, {timeout: 20000});
    return await page.evaluate(loadPhases);
  } finally {
    await browser.close();
  }
}

const server = await serve(folder);
const url = `http://127.0.0.1:${server.address().port}/`;
const samples = [];
for (let i = 0; i < runs; i++) samples.push(await loadOnce(url));
server.close();

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const slower = slowdown > 1 ? `, the CPU ${slowdown} times slower` : '';
console.log(`page ready in a fresh headless Chromium${slower}, ${runs} runs: median (fastest–slowest), ms after navigation`);
for (const phase of Object.keys(samples[0])) {
  const values = samples.map((sample) => sample[phase]);
  const low = Math.min(...values), high = Math.max(...values);
  console.log(`  ${phase.padEnd(15)} ${median(values).toFixed(1).padStart(7)} (${low.toFixed(1)}–${high.toFixed(1)})`);
}
