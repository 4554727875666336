// The curves the editor holds: each with its colour, one selected for editing and, in it, one
// selected key. Snapshots hold every curve's keys exactly (the floats the module answered), so
// that undo and redo rebuild each curve bit for bit.
const PALETTE = ['#2563eb', '#dc2626', '#059669', '#d97706', '#7c3aed', '#db2777', '#0891b2', '#65a30d'];

export class CurveDocument {
  constructor(engine) {
    this.engine = engine;
    // The channel name every new envelope has: a curve that has it is labelled by its file.
    const probe = new engine.Curve();
    this.defaultName = probe.name;
    probe.delete();
    this.entries = [];
    this.selected = -1;
    this.key = -1;
    this.playhead = 0;
    this.nextColor = 0;
  }

  get current() { return this.entries[this.selected] ?? null; }

  // Adds a curve, labelled by its channel's name, else by `label`; the channel's name itself
  // stays as it is, so that saving writes what was read.
  add(curve, label) {
    const named = curve.name && curve.name !== this.defaultName;
    const entry = {curve, label: named ? curve.name : label || `curve ${this.entries.length + 1}`,
      color: PALETTE[this.nextColor++ % PALETTE.length]};
    this.entries.push(entry);
    this.selected = this.entries.length - 1;
    this.key = -1;
  }

  remove(index) {
    const [entry] = this.entries.splice(index, 1);
    entry?.curve.delete();
    this.selected = Math.min(this.selected, this.entries.length - 1);
    this.key = -1;
  }

  snapshot() {
    return {
      entries: this.entries.map((e) => ({state: e.curve.toObject(), label: e.label, color: e.color})),
      selected: this.selected, key: this.key,
    };
  }

  restore(snapshot) {
    for (const entry of this.entries) entry.curve.delete();
    this.entries = snapshot.entries.map((e) => ({curve: this.engine.Curve.fromObject(e.state), label: e.label, color: e.color}));
    this.selected = snapshot.selected;
    this.key = snapshot.key;
  }

  // The smallest and largest frame and value over every key, for fitting the view.
  ranges() {
    let t0 = Infinity, t1 = -Infinity, v0 = Infinity, v1 = -Infinity;
    for (const {curve} of this.entries) {
      const count = curve.keyCount;
      if (count === 0) continue;
      t0 = Math.min(t0, curve.frame(0));
      t1 = Math.max(t1, curve.frame(count - 1));
      const values = curve.evaluateMany(spacedTimes(curve.frame(0), curve.frame(count - 1), 512));
      for (const v of values) { v0 = Math.min(v0, v); v1 = Math.max(v1, v); }
      for (let i = 0; i < count; i++) { v0 = Math.min(v0, curve.value(i)); v1 = Math.max(v1, curve.value(i)); }
    }
    return {time: [t0, t1], value: [v0, v1]};
  }
}

function spacedTimes(from, to, count) {
  const times = new Float32Array(count);
  for (let i = 0; i < count; i++) times[i] = from + ((to - from) * i) / (count - 1);
  return times;
}
