// The editor page in headless Chromium: it loads without a console error, a key drag and a TCB
// slider change the curve as the same edit through the native tool does, adding, deleting,
// undoing and redoing restore bit-identical saved bytes, a dropped project file shows its
// curves (and a damaged one check's findings), and a screenshot is written for the docs.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {describePhases, loadPhases} from '../../tools/load-phases.mjs';
import {serve} from '../../tools/serve.mjs';

const {chromium} = createRequire(join(process.env.WEB_NPM_DIR, 'package.json'))('playwright-core');
const sourceDir = fileURLToPath(new URL('../../..', import.meta.url));
const envhostPath = process.env.ENVHOST ?? '';
const native = envhostPath ? false : 'ENVHOST names no native envhost to compare with';
const demoCurve = readFileSync(join(sourceDir, 'examples/demo-curve.json'), 'utf8');

let server, browser, page, scratch;
const consoleErrors = [];

function envhost(args, input) {
  return execFileSync(envhostPath, args, {input, maxBuffer: 1 << 26});
}

// Saves curve files' texts with the native tool; answers the project file's bytes.
function nativeSave(texts) {
  const paths = texts.map((text, i) => {
    const path = join(scratch, `curve-${i}.json`);
    writeFileSync(path, text);
    return path;
  });
  return new Uint8Array(envhost(['save', ...paths, '-o', '-']));
}

// The demo curve with key `index` changed, as a curve file's text.
function editedDemo(index, change) {
  const curve = JSON.parse(demoCurve);
  Object.assign(curve.keys[index], change);
  return JSON.stringify(curve);
}

const savedBytes = () => page.evaluate(() => Array.from(window.editor.engine.writeProject(window.editor.doc.entries.map((e) => e.curve))));
const selectedKey = () => page.evaluate(() => window.editor.doc.current.curve.key(window.editor.doc.key));

// The page position of key `index` of the selected curve.
async function keyPoint(index) {
  const box = await page.locator('#plot').boundingBox();
  const {x, y} = await page.evaluate((i) => {
    const {view, doc} = window.editor;
    return {x: view.toX(doc.current.curve.frame(i)), y: view.toY(doc.current.curve.value(i))};
  }, index);
  return {x: box.x + x, y: box.y + y};
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'envelope-browser-'));
  server = await serve(process.env.ENVELOPE_WEB_EDITOR);
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({executablePath: process.env.CHROMIUM, args});
  page = await browser.newPage({viewport: {width: 1280, height: 720}});
  page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
  page.on('pageerror', (error) => consoleErrors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.ready, null, {timeout: 20000});
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

test('the page loads and draws the example curve without a console error', async () => {
  assert.equal(await page.evaluate(() => document.body.dataset.ready), 'true');
  assert.equal(await page.evaluate(() => window.editor.doc.entries[0].curve.keyCount), JSON.parse(demoCurve).keys.length);
  console.log(`measured: page load phases, ms after navigation: ${describePhases(await page.evaluate(loadPhases))}`);
  assert.deepEqual(consoleErrors, []);
});

test('a key drag moves the key as the native tool\'s same edit does', {skip: native}, async () => {
  const start = await keyPoint(2);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 23, start.y - 41, {steps: 6});
  await page.mouse.up();
  const key = await selectedKey();
  assert.equal(await page.evaluate(() => window.editor.doc.key), 2);
  assert.notEqual(key.frame, JSON.parse(demoCurve).keys[2].frame);
  const expected = nativeSave([editedDemo(2, {frame: key.frame, value: key.value})]);
  assert.deepEqual(await savedBytes(), Array.from(expected));
});

test('a drag past the neighbour is refused and says so', async () => {
  const start = await keyPoint(1);
  const next = await keyPoint(2);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(next.x + 30, start.y, {steps: 4});
  await page.mouse.up();
  const message = await page.locator('#messages .error').first().textContent();
  assert.match(message, /key 1 cannot move to frame .*: it must stay before key 2/);
  await page.keyboard.press('Control+z');
});

test('a TCB slider reshapes the curve as the native tool\'s same edit does', {skip: native}, async () => {
  const hermite = JSON.parse(demoCurve).keys.findIndex((key, i) => i > 2 && key.type === 'hermite');
  await page.evaluate((i) => { window.editor.doc.key = i; window.editor.refresh(); }, hermite);
  const slider = page.locator('#key-tension');
  await slider.focus();
  await slider.fill('0.62');
  const key = await selectedKey();
  assert.equal(key.tension, Math.fround(0.62));
  const edits = JSON.parse(demoCurve);
  const [drag] = await page.evaluate(() => [window.editor.doc.current.curve.key(2)]);
  Object.assign(edits.keys[2], {frame: drag.frame, value: drag.value});
  Object.assign(edits.keys[hermite], {tension: key.tension});
  assert.deepEqual(await savedBytes(), Array.from(nativeSave([JSON.stringify(edits)])));
});

test('add, delete, undo and redo restore bit-identical saved bytes', async () => {
  const original = await savedBytes();
  const box = await page.locator('#plot').boundingBox();
  await page.mouse.dblclick(box.x + box.width * 0.8, box.y + box.height * 0.2);
  const added = await savedBytes();
  assert.notDeepEqual(added, original);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Delete');
  const deleted = await savedBytes();
  assert.notDeepEqual(deleted, added);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await savedBytes(), added);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await savedBytes(), original);
  await page.keyboard.press('Control+Shift+z');
  assert.deepEqual(await savedBytes(), added);
  await page.keyboard.press('Control+Shift+z');
  assert.deepEqual(await savedBytes(), deleted);
});

async function drop(name, bytes) {
  const transfer = await page.evaluateHandle(([fileName, data]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(data)], fileName));
    return dt;
  }, [name, Array.from(bytes)]);
  await page.dispatchEvent('#plot', 'drop', {dataTransfer: transfer});
}

test('a dropped project file shows its curves, a damaged one check\'s findings', {skip: native}, async () => {
  const ramp = readFileSync(join(sourceDir, 'examples/ramp.json'), 'utf8');
  const project = nativeSave([demoCurve, ramp]);
  const before = await page.evaluate(() => window.editor.doc.entries.length);
  await drop('two.tov', project);
  await page.waitForFunction((n) => window.editor.doc.entries.length === n + 2, before);
  assert.equal(await page.locator('#curve-list li').count(), before + 2);

  // The ramp with its second key's frame past the third's: the file reads, the envelope is damaged.
  const damaged = nativeSave([ramp]);
  const frames = Buffer.from(damaged).indexOf('ENV1') + 12;
  new DataView(damaged.buffer).setFloat32(frames + 4, 30, true);
  writeFileSync(join(scratch, 'damaged.tov'), damaged);
  const check = spawnSync(envhostPath, ['check', join(scratch, 'damaged.tov')], {encoding: 'utf8'});
  assert.equal(check.status, 1);
  const findings = check.stdout.split('\n').filter((line) => /^\s+problem: /.test(line)).map((line) => line.trim());
  assert.notDeepEqual(findings, []);
  await drop('damaged.tov', damaged);
  await page.waitForFunction(() => document.querySelector('#messages').textContent.includes('damaged.tov: problem'));
  const shown = await page.locator('#messages').textContent();
  for (const finding of findings) assert.ok(shown.includes(`damaged.tov: ${finding}`), `${shown}\nlacks\n${finding}`);
});

test('Fit keys on an opened CSV of samples adds the curve envhost fit makes of them, undone as one edit', {skip: native}, async () => {
  const rows = Array.from({length: 300}, (_, t) => `${t},${Math.fround(Math.sin(t / 40) * 2 + (t >= 150 ? 1 : 0))}`);
  const csv = `frame,value\n${rows.join('\n')}\n`;
  const path = join(scratch, 'samples.csv');
  writeFileSync(path, csv);
  const before = await page.evaluate(() => window.editor.doc.entries.length);
  await drop('samples.csv', Buffer.from(csv));
  await page.waitForFunction((n) => window.editor.doc.entries.length === n + 1, before);
  assert.equal(await page.evaluate(() => window.editor.doc.current.curve.keyCount), rows.length);
  await page.locator('#fit-tolerance').fill('0.01');
  await page.locator('#fit-keys').click();
  const fitted = await page.evaluate(() => window.editor.doc.current.curve.toJSON());
  assert.equal(fitted, envhost(['fit', path, '--tolerance', '0.01', '-o', '-']).toString());
  assert.ok(JSON.parse(fitted).keys.length < rows.length / 5);
  assert.match(await page.locator('#messages div').first().textContent(), /keys fit 300 samples, the largest error/);
  // A tolerance the fitter refuses is shown, and adds nothing.
  await page.locator('#fit-tolerance').fill('-1');
  await page.locator('#fit-keys').click();
  assert.match(await page.locator('#messages .error').first().textContent(), /tolerance must be a finite number from 0/);
  assert.equal(await page.evaluate(() => window.editor.doc.entries.length), before + 2);
  await page.keyboard.press('Control+z');
  assert.equal(await page.evaluate(() => window.editor.doc.entries.length), before + 1);
  // Opening was an edit too: the page is left as it was.
  await page.keyboard.press('Control+z');
  assert.equal(await page.evaluate(() => window.editor.doc.entries.length), before);
  await page.locator('#fit-tolerance').fill('0.001');
});

test('a drag on a curve of ten thousand keys is timed, and a screenshot is written', async () => {
  await page.evaluate(() => {
    const {engine, doc} = window.editor;
    const keys = Array.from({length: 10000}, (_, i) => ({frame: i, value: Math.sin(i / 50) * 3 + 4, type: 'hermite'}));
    doc.add(engine.Curve.fromObject({name: 'ten thousand', keys}));
    window.editor.fit();
    doc.key = 5000;
    window.editor.refresh();
  });
  const start = await keyPoint(5000);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  const times = [];
  for (let i = 1; i <= 10; i++) {
    await page.mouse.move(start.x, start.y - i * 3);
    times.push(await page.evaluate(() => window.editor.lastDrawMs));
  }
  await page.mouse.up();
  const evaluation = await page.evaluate(() => {
    const curve = window.editor.doc.current.curve;
    const ascending = new Float32Array(1_000_000).map((_, i) => i / 100);
    let fastest = Infinity;
    for (let round = 0; round < 5; round++) {
      const started = performance.now();
      curve.evaluateMany(ascending);
      fastest = Math.min(fastest, performance.now() - started);
    }
    return fastest * 1e6 / ascending.length;
  });
  console.log(`measured: evaluateMany over 10^6 ascending times on 10^4 keys, ${evaluation.toFixed(1)} ns per value`);
  times.sort((a, b) => a - b);
  console.log(`measured: redraw during a drag on 10^4 keys, median ${times[5].toFixed(2)} ms, worst ${times[9].toFixed(2)} ms`);
  await page.evaluate(() => {
    const {doc} = window.editor;
    doc.remove(doc.entries.length - 1);
    doc.selected = 0;
    doc.key = doc.current.curve.keys().findIndex((key, i) => i > 0 && key.type === 'hermite');
    document.getElementById('messages').replaceChildren();
    document.activeElement?.blur();
    window.editor.fit();
    window.editor.refresh();
  });
  const path = process.env.ENVELOPE_WEB_SCREENSHOT;
  if (path) await page.screenshot({path});
  assert.deepEqual(consoleErrors, []);
});
