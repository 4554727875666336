// The editor's mouse, wheel, keyboard, toolbar and drop handling.
import {themeColors} from './draw.mjs';

const $ = (id) => document.getElementById(id);

function localPoint(element, event) {
  const box = element.getBoundingClientRect();
  return {x: event.clientX - box.left, y: event.clientY - box.top};
}

// A key drag moves the key's frame and value through the module; a frame the module refuses
// (at or past a neighbour's) is reported once per drag while the value still follows.
// The key follows the pointer's movement from where the drag began, so that a drag straight up
// or down keeps the frame exactly.
function startKeyDrag(editor, hit, point) {
  editor.doc.selected = hit.curve;
  editor.doc.key = hit.key;
  const {curve} = editor.doc.current;
  editor.drag = {kind: 'key', before: editor.doc.snapshot(), refused: '', start: point,
    frame: curve.frame(hit.key), value: curve.value(hit.key)};
}

function moveKey(editor, point) {
  const {curve} = editor.doc.current;
  const index = editor.doc.key;
  const drag = editor.drag;
  const dx = point.x - drag.start.x;
  const dy = point.y - drag.start.y;
  const frame = dx === 0 ? drag.frame : Math.fround(drag.frame + dx * editor.view.timePerPixel());
  const value = dy === 0 ? drag.value : Math.fround(drag.value - dy * editor.view.valuePerPixel());
  curve.setValue(index, value);
  try {
    curve.setFrame(index, frame);
  } catch (error) {
    if (editor.drag.refused !== error.message) editor.report(error.message, true);
    editor.drag.refused = error.message;
  }
  editor.refresh();
}

function endDrag(editor) {
  const drag = editor.drag;
  editor.drag = null;
  if (drag?.kind === 'key') {
    editor.history.record(drag.before);
    editor.refresh();
  }
}

function bindPlotMouse(editor) {
  const plot = editor.plot;
  plot.addEventListener('pointerdown', (event) => {
    plot.focus();
    plot.setPointerCapture(event.pointerId);
    const point = localPoint(plot, event);
    const hit = editor.hitKey(point.x, point.y);
    if (hit) startKeyDrag(editor, hit, point);
    else editor.drag = {kind: 'pan', last: point};
    editor.refresh();
  });
  plot.addEventListener('pointermove', (event) => {
    if (!editor.drag) return;
    const point = localPoint(plot, event);
    if (editor.drag.kind === 'key') return moveKey(editor, point);
    editor.view.pan(point.x - editor.drag.last.x, point.y - editor.drag.last.y);
    editor.drag.last = point;
    editor.draw();
  });
  plot.addEventListener('pointerup', () => endDrag(editor));
  plot.addEventListener('pointercancel', () => endDrag(editor));
  plot.addEventListener('dblclick', (event) => {
    const point = localPoint(plot, event);
    if (editor.hitKey(point.x, point.y) || !editor.doc.current) return;
    editor.edit(() => {
      const {curve} = editor.doc.current;
      const index = curve.addKey(Math.fround(editor.view.timeAt(point.x)));
      editor.doc.key = index;
      curve.setValue(index, Math.fround(editor.view.valueAt(point.y)));
    });
  });
  plot.addEventListener('wheel', (event) => {
    event.preventDefault();
    const point = localPoint(plot, event);
    const factor = Math.exp(event.deltaY * 0.0015);
    editor.view.zoom(point.x, point.y, factor, {time: !event.altKey, value: !event.shiftKey});
    editor.draw();
  }, {passive: false});
}

function bindRuler(editor) {
  const ruler = editor.ruler;
  const seek = (event) => {
    editor.doc.playhead = editor.view.timeAt(localPoint(ruler, event).x);
    editor.draw();
  };
  ruler.addEventListener('pointerdown', (event) => {
    ruler.setPointerCapture(event.pointerId);
    seek(event);
  });
  ruler.addEventListener('pointermove', (event) => { if (event.buttons & 1) seek(event); });
}

function selectKey(editor, step) {
  const current = editor.doc.current;
  if (!current || current.curve.keyCount === 0) return;
  const count = current.curve.keyCount;
  editor.doc.key = editor.doc.key < 0 ? (step > 0 ? 0 : count - 1) : (editor.doc.key + step + count) % count;
  editor.refresh();
}

// Arrow keys nudge the selected key: left and right by a frame, up and down by a hundredth of
// the values in view; Shift makes it ten times as much.
function nudge(editor, event) {
  const current = editor.doc.current;
  const index = editor.doc.key;
  if (!current || index < 0) return false;
  const scale = event.shiftKey ? 10 : 1;
  const valueStep = (editor.view.v1 - editor.view.v0) / 100;
  const moves = {ArrowLeft: [-scale, 0], ArrowRight: [scale, 0], ArrowUp: [0, valueStep * scale], ArrowDown: [0, -valueStep * scale]};
  const move = moves[event.key];
  if (!move) return false;
  editor.edit(() => {
    const {curve} = current;
    if (move[0]) curve.setFrame(index, Math.fround(curve.frame(index) + move[0]));
    if (move[1]) curve.setValue(index, Math.fround(curve.value(index) + move[1]));
  });
  return true;
}

function onKey(editor, event) {
  if (event.target.matches?.('input[type=text], input[type=number]')) return;
  const key = event.key.toLowerCase();
  const ctrl = event.ctrlKey || event.metaKey;
  let handled = true;
  if (ctrl && key === 'z') event.shiftKey ? editor.redo() : editor.undo();
  else if (ctrl && key === 'y') editor.redo();
  else if (event.key === 'Tab') selectKey(editor, event.shiftKey ? -1 : 1);
  else if ((event.key === 'Delete' || event.key === 'Backspace') && editor.doc.key >= 0) {
    editor.edit(() => {
      editor.doc.current.curve.deleteKey(editor.doc.key);
      editor.doc.key = Math.min(editor.doc.key, editor.doc.current.curve.keyCount - 1);
    });
  } else if (!ctrl && key === 'f') editor.fit();
  else handled = nudge(editor, event);
  if (handled) event.preventDefault();
}

async function openFiles(editor, files) {
  for (const file of files) {
    try {
      editor.open(file.name, new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
      editor.report(`${file.name}: ${error.message}`, true);
    }
  }
}

function bindFiles(editor) {
  $('open').addEventListener('change', (event) => openFiles(editor, event.target.files));
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    openFiles(editor, event.dataTransfer.files);
  });
  $('save').addEventListener('click', () => {
    try {
      editor.save($('save-format').value);
    } catch (error) {
      editor.report(error.message, true);
    }
  });
}

function bindToolbar(editor) {
  $('undo').addEventListener('click', () => editor.undo());
  $('redo').addEventListener('click', () => editor.redo());
  $('fit').addEventListener('click', () => editor.fit());
  $('new-curve').addEventListener('click', () => editor.edit(() => editor.doc.add(new editor.engine.Curve())));
  $('fit-keys').addEventListener('click', () => editor.edit(() => editor.fitKeys(Number($('fit-tolerance').value))));
  $('delete-curve').addEventListener('click', () => {
    if (editor.doc.current) editor.edit(() => editor.doc.remove(editor.doc.selected));
  });
}

export function bindEvents(editor) {
  bindPlotMouse(editor);
  bindRuler(editor);
  bindFiles(editor);
  bindToolbar(editor);
  document.addEventListener('keydown', (event) => onKey(editor, event));
  new ResizeObserver(() => editor.resize()).observe(editor.plot);
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
    editor.colors = themeColors(document.documentElement);
    editor.draw();
  });
}
