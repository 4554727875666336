// The curve editor: curves drawn with their keys, edited by mouse and keyboard through the
// library, with undo and redo, pan and zoom, a ruler with a playhead, and files in and out.
import createEnvelope from './lib/envelope.mjs';
import {CurveDocument} from './document.mjs';
import {drawPlot, drawRuler, themeColors, keysInView} from './draw.mjs';
import {bindEvents} from './events.mjs';
import {download, readFileBytes, saveAs} from './files.mjs';
import {formatNumber} from './format.mjs';
import {History} from './history.mjs';
import {View} from './view.mjs';
import {bindKeyPanel, renderCurveList, renderKeyPanel} from './panels.mjs';

const $ = (id) => document.getElementById(id);
const HIT_RADIUS = 8;

class Editor {
  constructor(engine) {
    this.engine = engine;
    this.doc = new CurveDocument(engine);
    this.history = new History();
    this.view = new View();
    this.plot = $('plot');
    this.ruler = $('ruler');
    this.drag = null;
    this.lastDrawMs = 0;
    this.colors = themeColors(document.documentElement);
  }

  // Runs an edit of the document: the state before it is recorded for undo when it changed
  // something; a refusal is shown in the messages, the edits before it within `edit` kept.
  edit(change, {record = true} = {}) {
    const before = record ? this.doc.snapshot() : null;
    try {
      change();
    } catch (error) {
      this.report(error.message, true);
    }
    if (before && !sameSnapshot(before, this.doc.snapshot())) this.history.record(before);
    this.refresh();
  }

  undo() { this.travel(this.history.undo(this.doc.snapshot())); }
  redo() { this.travel(this.history.redo(this.doc.snapshot())); }
  travel(state) {
    if (!state) return;
    this.doc.restore(state);
    this.refresh();
  }

  report(text, isError = false) {
    const line = document.createElement('div');
    line.textContent = text;
    if (isError) line.className = 'error';
    $('messages').prepend(line);
  }

  refresh() {
    renderCurveList(this);
    renderKeyPanel(this);
    $('undo').disabled = !this.history.canUndo;
    $('redo').disabled = !this.history.canRedo;
    this.draw();
  }

  draw() {
    const started = performance.now();
    const ctx = this.plot.getContext('2d');
    ctx.setTransform(devicePixelRatio, 0, 0, devicePixelRatio, 0, 0);
    drawPlot(ctx, this.view, this.doc, this.colors);
    const rulerCtx = this.ruler.getContext('2d');
    rulerCtx.setTransform(devicePixelRatio, 0, 0, devicePixelRatio, 0, 0);
    drawRuler(rulerCtx, this.view, this.ruler.clientWidth, this.ruler.clientHeight, this.doc.playhead, this.colors);
    this.showReadout();
    this.lastDrawMs = performance.now() - started;
  }

  showReadout() {
    const t = Math.fround(this.doc.playhead);
    const parts = this.doc.entries.map(({curve, label}) => `${label}: ${formatNumber(curve.evaluate(t))}`);
    $('readout').textContent = `t = ${formatNumber(t)}   ${parts.join('   ')}`;
  }

  resize() {
    this.fitCanvases();
    this.draw();
  }

  fitCanvases() {
    for (const canvas of [this.plot, this.ruler]) {
      canvas.width = Math.round(canvas.clientWidth * devicePixelRatio);
      canvas.height = Math.round(canvas.clientHeight * devicePixelRatio);
    }
    this.view.resize(this.plot.clientWidth, this.plot.clientHeight);
  }

  fit() {
    this.fitView();
    this.draw();
  }

  fitView() {
    const {time, value} = this.doc.ranges();
    this.view.fit(time, value);
  }

  // The key under the pixel: in the selected curve first, then in the others.
  hitKey(x, y) {
    const order = this.doc.entries.map((_, i) => i).sort((a, b) => (b === this.doc.selected) - (a === this.doc.selected));
    for (const c of order) {
      const curve = this.doc.entries[c].curve;
      for (const k of keysInView(curve, this.view)) {
        const dx = this.view.toX(curve.frame(k)) - x;
        const dy = this.view.toY(curve.value(k)) - y;
        if (dx * dx + dy * dy <= HIT_RADIUS * HIT_RADIUS) return {curve: c, key: k};
      }
    }
    return null;
  }

  open(name, bytes) {
    const {curves, notes} = readFileBytes(this.engine, name, bytes);
    const base = name.replace(/\.[^.]*$/, '');
    this.edit(() => {
      curves.forEach((curve, i) => this.doc.add(curve, curves.length > 1 ? `${base} ${i + 1}` : base));
    });
    for (const note of notes) this.report(`${name}: ${note}`, true);
    this.report(`opened ${name}: ${curves.length} ${curves.length === 1 ? 'curve' : 'curves'}`);
    this.fit();
  }

  // A new curve of the fewest keys that pass within the tolerance of the selected curve at its
  // keys' frames, as `envhost fit` fits a curve file: a CSV of samples, opened as one key a
  // row, comes down to a few keys.
  fitKeys(tolerance) {
    const entry = this.doc.current;
    if (!entry || entry.curve.keyCount === 0) throw new Error('select a curve with keys to fit');
    const frames = Float32Array.from({length: entry.curve.keyCount}, (_, i) => entry.curve.frame(i));
    const {curve, report} = this.engine.fitWithReport(frames, entry.curve.evaluateMany(frames), tolerance);
    this.doc.add(curve, `${entry.label} fit`);
    this.report(`${entry.label}: ${report.keys} keys fit ${report.samples} samples, the largest error ` +
      `${formatNumber(report.largestError)} at frame ${formatNumber(report.worstFrame)}`);
  }

  save(format) {
    download(saveAs(this.engine, this.doc, format));
  }
}

function sameSnapshot(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

async function start() {
  // The phases of loading, for the page-ready measurement (web/bench/page-ready.mjs).
  performance.mark('editor-start');
  // The example is fetched while the module loads.
  const example = fetch('examples/demo-curve.json').then((response) => response.text());
  const engine = await createEnvelope();
  performance.mark('engine-ready');
  const editor = new Editor(engine);
  window.editor = editor;
  bindEvents(editor);
  bindKeyPanel(editor);
  editor.doc.add(engine.Curve.fromJSON(await example, 'demo-curve.json'), 'demo-curve');
  // Drawn once, when the canvases, the view and the panels are set.
  editor.fitCanvases();
  editor.fitView();
  editor.refresh();
  document.body.dataset.ready = 'true';
  // Since the page began to load, as the browser measures it.
  window.editorReadyMs = performance.now();
}

start().catch((error) => {
  document.body.dataset.ready = 'failed';
  console.error(error);
  const box = $('messages');
  if (box) box.textContent = `The editor could not start: ${error.message}`;
});
