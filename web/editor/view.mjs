// The mapping between the plot's pixels and the curve's time and value, with pan, zoom and fit.
export class View {
  constructor() {
    this.t0 = -5; this.t1 = 60; this.v0 = -1; this.v1 = 10;
    this.width = 1; this.height = 1;
  }

  resize(width, height) {
    this.width = Math.max(1, width);
    this.height = Math.max(1, height);
  }

  toX(time) { return ((time - this.t0) / (this.t1 - this.t0)) * this.width; }
  toY(value) { return this.height - ((value - this.v0) / (this.v1 - this.v0)) * this.height; }
  timeAt(x) { return this.t0 + (x / this.width) * (this.t1 - this.t0); }
  valueAt(y) { return this.v0 + ((this.height - y) / this.height) * (this.v1 - this.v0); }
  // Time and value per pixel.
  timePerPixel() { return (this.t1 - this.t0) / this.width; }
  valuePerPixel() { return (this.v1 - this.v0) / this.height; }

  pan(dx, dy) {
    const dt = dx * this.timePerPixel();
    const dv = dy * this.valuePerPixel();
    this.t0 -= dt; this.t1 -= dt;
    this.v0 += dv; this.v1 += dv;
  }

  // Zooms by `factor` (below 1 zooms in) around the pixel, in time, value or both.
  zoom(x, y, factor, {time = true, value = true} = {}) {
    if (time) {
      const t = this.timeAt(x);
      this.t0 = t + (this.t0 - t) * factor;
      this.t1 = t + (this.t1 - t) * factor;
    }
    if (value) {
      const v = this.valueAt(y);
      this.v0 = v + (this.v0 - v) * factor;
      this.v1 = v + (this.v1 - v) * factor;
    }
  }

  // Shows the times and values of the ranges with a margin around them.
  fit(timeRange, valueRange) {
    const [t0, t1] = spread(timeRange, 10);
    const [v0, v1] = spread(valueRange, 1);
    const tm = (t1 - t0) * 0.06;
    const vm = (v1 - v0) * 0.12;
    this.t0 = t0 - tm; this.t1 = t1 + tm;
    this.v0 = v0 - vm; this.v1 = v1 + vm;
  }
}

function spread([low, high], fallback) {
  if (!Number.isFinite(low) || !Number.isFinite(high)) return [0, fallback];
  if (high - low > 1e-6 * Math.max(1, Math.abs(low))) return [low, high];
  return [low - fallback / 2, high + fallback / 2];
}

// Grid steps of 1, 2 or 5 times a power of ten, about `pixels` apart.
export function gridStep(unitsPerPixel, pixels = 80) {
  const raw = unitsPerPixel * pixels;
  const power = 10 ** Math.floor(Math.log10(raw));
  for (const m of [1, 2, 5, 10]) if (m * power >= raw) return m * power;
  return 10 * power;
}
