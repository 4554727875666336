// Drawing the plot and the ruler on canvases: grid, curves sampled by the module in one call
// each, keys marked by type, the selected key's tangent directions and the playhead.
import {gridStep} from './view.mjs';

// Beyond this many keys in view the markers would cover the curve: keys are then ticks; beyond
// a few per pixel column even ticks show nothing more, and only the selected key is marked.
const MAX_MARKED_KEYS = 2000;
const MAX_TICKS_PER_COLUMN = 2;

export function themeColors(element) {
  const style = getComputedStyle(element);
  const read = (name) => style.getPropertyValue(name).trim();
  return {bg: read('--bg'), text: read('--text'), muted: read('--muted'), grid: read('--grid'),
    axis: read('--axis'), accent: read('--accent'), playhead: read('--playhead')};
}

// The times to sample in view: one per pixel column, and each key frame with the float just
// below it, so that steps and corners are drawn where they are.
function sampleTimes(view, frames) {
  const times = [];
  const columns = Math.ceil(view.width);
  for (let x = 0; x <= columns; x++) times.push(view.timeAt(x));
  // With more keys than columns every column already holds a corner: the columns suffice.
  if (!frames) return Float32Array.from(times);
  for (const frame of frames) {
    if (frame < view.t0 || frame > view.t1) continue;
    times.push(frame, floatBelow(frame));
  }
  const sorted = Float32Array.from(times).sort();
  return sorted;
}

const scratch = new Float32Array(1);
const scratchBits = new Int32Array(scratch.buffer);
function floatBelow(value) {
  scratch[0] = value;
  if (value === 0) return -Number.MIN_VALUE;
  scratchBits[0] += value > 0 ? -1 : 1;
  return scratch[0];
}

function drawGrid(ctx, view, colors) {
  ctx.fillStyle = colors.bg;
  ctx.fillRect(0, 0, view.width, view.height);
  ctx.lineWidth = 1;
  const tStep = gridStep(view.timePerPixel());
  const vStep = gridStep(view.valuePerPixel(), 50);
  ctx.strokeStyle = colors.grid;
  ctx.beginPath();
  for (let t = Math.ceil(view.t0 / tStep) * tStep; t <= view.t1; t += tStep) {
    const x = Math.round(view.toX(t)) + 0.5;
    ctx.moveTo(x, 0); ctx.lineTo(x, view.height);
  }
  for (let v = Math.ceil(view.v0 / vStep) * vStep; v <= view.v1; v += vStep) {
    const y = Math.round(view.toY(v)) + 0.5;
    ctx.moveTo(0, y); ctx.lineTo(view.width, y);
  }
  ctx.stroke();
  ctx.fillStyle = colors.muted;
  ctx.font = '11px system-ui, sans-serif';
  for (let v = Math.ceil(view.v0 / vStep) * vStep; v <= view.v1; v += vStep) {
    ctx.fillText(formatTick(v, vStep), 4, view.toY(v) - 3);
  }
  ctx.strokeStyle = colors.axis;
  ctx.beginPath();
  const zeroY = Math.round(view.toY(0)) + 0.5;
  ctx.moveTo(0, zeroY); ctx.lineTo(view.width, zeroY);
  ctx.stroke();
}

function formatTick(value, step) {
  const digits = Math.max(0, -Math.floor(Math.log10(step)));
  return value.toFixed(Math.min(digits, 6));
}

function drawCurveLine(ctx, view, entry, frames, selected) {
  const times = sampleTimes(view, frames);
  const values = entry.curve.evaluateMany(times);
  ctx.strokeStyle = entry.color;
  ctx.lineWidth = selected ? 2.25 : 1.25;
  ctx.globalAlpha = selected ? 1 : 0.7;
  ctx.beginPath();
  for (let i = 0; i < times.length; i++) {
    const x = view.toX(times[i]);
    const y = view.toY(values[i]);
    if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
  }
  ctx.stroke();
  ctx.globalAlpha = 1;
}

// Constant keys are squares, linear keys diamonds, Hermite keys circles.
function drawMarker(ctx, x, y, type, size) {
  ctx.beginPath();
  if (type === 'constant') ctx.rect(x - size, y - size, 2 * size, 2 * size);
  else if (type === 'linear') {
    ctx.moveTo(x, y - size * 1.3); ctx.lineTo(x + size * 1.3, y); ctx.lineTo(x, y + size * 1.3); ctx.lineTo(x - size * 1.3, y);
    ctx.closePath();
  } else ctx.arc(x, y, size, 0, 2 * Math.PI);
  ctx.fill();
  ctx.stroke();
}

function drawKeys(ctx, view, entry, keysInView, selectedKey, colors) {
  const marked = keysInView.length <= MAX_MARKED_KEYS;
  ctx.lineWidth = 1.5;
  const shown = keysInView.length > MAX_TICKS_PER_COLUMN * view.width ? keysInView.filter((i) => i === selectedKey) : keysInView;
  for (const index of shown) {
    const x = view.toX(entry.curve.frame(index));
    const y = view.toY(entry.curve.value(index));
    if (!marked && index !== selectedKey) {
      ctx.fillStyle = entry.color;
      ctx.fillRect(x - 0.5, y - 2, 1, 4);
      continue;
    }
    const isSelected = index === selectedKey;
    ctx.fillStyle = isSelected ? colors.accent : colors.bg;
    ctx.strokeStyle = isSelected ? colors.accent : entry.color;
    drawMarker(ctx, x, y, entry.curve.type(index), isSelected ? 6 : 4.5);
  }
}

// The selected Hermite key's tangent directions, as the module computed them.
function drawTangents(ctx, view, curve, index, colors) {
  if (index < 0 || index >= curve.keyCount || curve.type(index) !== 'hermite') return;
  const slopes = curve.tangentSlopes(index);
  const x = view.toX(curve.frame(index));
  const y = view.toY(curve.value(index));
  ctx.strokeStyle = colors.accent;
  ctx.lineWidth = 1.5;
  for (const [slope, side] of [[slopes.incoming, -1], [slopes.outgoing, 1]]) {
    if (slope === null) continue;
    // The direction in pixels, drawn 40 pixels long.
    const dx = side / view.timePerPixel();
    const dy = -(slope * side) / view.valuePerPixel();
    const length = Math.hypot(dx, dy) || 1;
    const ex = x + (dx / length) * 40;
    const ey = y + (dy / length) * 40;
    ctx.beginPath(); ctx.moveTo(x, y); ctx.lineTo(ex, ey); ctx.stroke();
    ctx.beginPath(); ctx.arc(ex, ey, 2.5, 0, 2 * Math.PI); ctx.stroke();
  }
}

function drawPlayhead(ctx, view, time, colors) {
  const x = Math.round(view.toX(time)) + 0.5;
  ctx.strokeStyle = colors.playhead;
  ctx.lineWidth = 1;
  ctx.beginPath(); ctx.moveTo(x, 0); ctx.lineTo(x, view.height); ctx.stroke();
}

// The index range of the keys whose frames lie in view, found by bisection.
export function keysInView(curve, view) {
  const count = curve.keyCount;
  const first = lowerBound(curve, count, view.t0);
  const last = lowerBound(curve, count, view.t1 + Number.EPSILON);
  const indices = [];
  for (let i = Math.max(0, first - 1); i < Math.min(count, last + 1); i++) indices.push(i);
  return indices;
}

function lowerBound(curve, count, time) {
  let low = 0, high = count;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (curve.frame(mid) < time) low = mid + 1; else high = mid;
  }
  return low;
}

// The frames of the keys in view; null when there are more of them than pixel columns (the
// line is then sampled by column alone).
function framesInView(curve, view, visible = keysInView(curve, view)) {
  if (visible.length > view.width) return null;
  return visible.map((k) => curve.frame(k));
}

export function drawPlot(ctx, view, state, colors) {
  drawGrid(ctx, view, colors);
  state.entries.forEach((entry, i) => {
    if (i === state.selected) return;
    drawCurveLine(ctx, view, entry, framesInView(entry.curve, view), false);
  });
  const current = state.entries[state.selected];
  if (current) {
    const visible = keysInView(current.curve, view);
    drawCurveLine(ctx, view, current, framesInView(current.curve, view, visible), true);
    state.entries.forEach((entry, i) => {
      if (i !== state.selected) drawKeys(ctx, view, entry, keysInView(entry.curve, view), -1, colors);
    });
    drawKeys(ctx, view, current, visible, state.key, colors);
    drawTangents(ctx, view, current.curve, state.key, colors);
  }
  drawPlayhead(ctx, view, state.playhead, colors);
}

export function drawRuler(ctx, view, width, height, playhead, colors) {
  ctx.fillStyle = colors.bg;
  ctx.fillRect(0, 0, width, height);
  const step = gridStep(view.timePerPixel());
  ctx.strokeStyle = colors.axis;
  ctx.fillStyle = colors.muted;
  ctx.font = '11px system-ui, sans-serif';
  ctx.beginPath();
  for (let t = Math.ceil(view.t0 / step) * step; t <= view.t1; t += step) {
    const x = Math.round(view.toX(t)) + 0.5;
    ctx.moveTo(x, height - 8); ctx.lineTo(x, height);
    ctx.fillText(formatTick(t, step), x + 3, height - 11);
  }
  ctx.stroke();
  const x = view.toX(playhead);
  ctx.fillStyle = colors.playhead;
  ctx.beginPath(); ctx.moveTo(x - 6, 0); ctx.lineTo(x + 6, 0); ctx.lineTo(x, 10); ctx.closePath(); ctx.fill();
}
