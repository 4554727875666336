// The sidebar: the list of curves (name, colour, which one is edited) and the selected key's
// frame, value, type and tension, bias and continuity.
import {formatNumber} from './format.mjs';

const $ = (id) => document.getElementById(id);
const COMPONENTS = ['tension', 'bias', 'continuity'];

export function renderCurveList(editor) {
  const list = $('curve-list');
  list.replaceChildren(...editor.doc.entries.map((entry, index) => curveItem(editor, entry, index)));
}

function curveItem(editor, entry, index) {
  const item = document.createElement('li');
  item.classList.toggle('selected', index === editor.doc.selected);
  const swatch = Object.assign(document.createElement('span'), {className: 'swatch'});
  swatch.style.background = entry.color;
  const name = Object.assign(document.createElement('input'), {type: 'text', value: entry.label});
  name.setAttribute('aria-label', 'Curve name');
  // Renaming names the channel too, which the project file saves.
  name.addEventListener('change', () => editor.edit(() => {
    entry.label = name.value;
    entry.curve.name = name.value;
  }));
  const count = Object.assign(document.createElement('small'), {textContent: `${entry.curve.keyCount}`});
  item.append(swatch, name, count);
  item.addEventListener('click', () => {
    if (editor.doc.selected === index) return;
    editor.doc.selected = index;
    editor.doc.key = -1;
    editor.refresh();
  });
  return item;
}

export function renderKeyPanel(editor) {
  const current = editor.doc.current;
  const index = editor.doc.key;
  const panel = $('key-panel');
  const has = current && index >= 0 && index < current.curve.keyCount;
  panel.classList.toggle('disabled', !has);
  $('key-index').textContent = has ? `${index + 1} of ${current.curve.keyCount}` : '';
  if (!has) return;
  const key = current.curve.key(index);
  setIfIdle($('key-frame'), key.frame);
  setIfIdle($('key-value'), key.value);
  $('key-type').value = key.type;
  for (const name of COMPONENTS) {
    const slider = $(`key-${name}`);
    slider.disabled = key.type !== 'hermite';
    if (document.activeElement !== slider) slider.value = key[name];
    $(`${name}-out`).textContent = formatNumber(key[name]);
  }
}

// A field the user is typing in keeps what they typed.
function setIfIdle(input, value) {
  if (document.activeElement !== input) input.value = value;
}

export function bindKeyPanel(editor) {
  const selectedKey = (action) => () => {
    const current = editor.doc.current;
    if (!current || editor.doc.key < 0) return;
    editor.edit(() => action(current.curve, editor.doc.key));
  };
  $('key-frame').addEventListener('change', selectedKey((curve, i) => curve.setFrame(i, Number($('key-frame').value))));
  $('key-value').addEventListener('change', selectedKey((curve, i) => curve.setValue(i, Number($('key-value').value))));
  $('key-type').addEventListener('change', selectedKey((curve, i) => curve.setType(i, $('key-type').value)));
  for (const name of COMPONENTS) bindSlider(editor, name);
}

// A slider reshapes the curve while it moves; the whole movement is one edit for undo.
function bindSlider(editor, name) {
  const slider = $(`key-${name}`);
  const setter = `set${name[0].toUpperCase()}${name.slice(1)}`;
  let before = null;
  slider.addEventListener('input', () => {
    const current = editor.doc.current;
    if (!current || editor.doc.key < 0) return;
    before ??= editor.doc.snapshot();
    editor.edit(() => current.curve[setter](editor.doc.key, Number(slider.value)), {record: false});
  });
  slider.addEventListener('change', () => {
    if (before) editor.history.record(before);
    before = null;
    editor.refresh();
  });
}
