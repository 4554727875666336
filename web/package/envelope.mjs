// The envelope curve engine for JavaScript: the channel module, the host core and the curve
// library compiled to WebAssembly, with every value computed by the module itself.
//
//   import createEnvelope from 'envelope-curves';
//   const engine = await createEnvelope();
//   const curve = engine.Curve.fromJSON(text);
//   curve.evaluate(12.5);
import createEnvelopeCore from './envelope-core.mjs';

const TYPE_NAMES = ['constant', 'linear', 'hermite'];
const COMPONENTS = {tension: 0, bias: 1, continuity: 2};

// An edit that the module refused, or input that the library cannot read, with the reason:
// for input, envhost's message word for word, and its hint (how to put it right) when it has one.
export class EnvelopeError extends Error {
  constructor(message, hint = '') {
    super(message);
    this.name = 'EnvelopeError';
    this.hint = hint;
  }
}

function check(error) {
  if (error) throw new EnvelopeError(error);
}

function typeCode(type) {
  const code = typeof type === 'number' ? type : TYPE_NAMES.indexOf(type);
  if (!Number.isInteger(code) || code < 0 || code >= TYPE_NAMES.length) {
    throw new EnvelopeError(`unknown key type ${JSON.stringify(type)}: use 'constant', 'linear' or 'hermite'`);
  }
  return code;
}

async function loadCore(options) {
  const settings = {...options};
  const isNode = typeof process === 'object' && typeof process.versions?.node === 'string';
  if (isNode && !settings.wasmBinary && !settings.locateFile) {
    // Node's fetch takes no file path: the module's code is read from beside this file.
    const {readFile} = await import('node:fs/promises');
    settings.wasmBinary = await readFile(new URL('./envelope-core.wasm', import.meta.url));
  }
  return createEnvelopeCore(settings);
}

// Takes what a result of the core holds, then ends the result; throws its error.
function settle(result, take) {
  try {
    const error = result.error();
    if (error) throw new EnvelopeError(error, result.hint());
    return take(result);
  } finally {
    result.delete();
  }
}

function makeCurveClass(core) {
  const live = new FinalizationRegistry((handle) => handle.delete());
  const curveOf = (result) => settle(result, (r) => new Curve(r.takeCurve()));

  class Curve {
    // A curve without keys, or one around a handle of the core (internal).
    constructor(handle) {
      this._handle = handle ?? new core.CoreCurve();
      live.register(this, this._handle, this);
    }

    // Reads a curve file's text as envhost does; throws EnvelopeError with envhost's message.
    static fromJSON(text, source = 'curve') {
      return curveOf(core.readCurveText(String(text), source));
    }

    // A curve from plain data: {name, insertType, timer, keys: [{frame, value, type, tension,
    // bias, continuity}]}, built key by key in ascending frames as envhost builds a curve file's.
    static fromObject({name = '', insertType = 'hermite', timer = '', keys = []}) {
      const curve = new Curve();
      try {
        curve.name = name;
        curve.insertType = insertType;
        const sorted = [...keys].sort((a, b) => a.frame - b.frame);
        for (const key of sorted) curve._appendKey(key, typeCode(insertType));
        curve.timer = timer;
        return curve;
      } catch (error) {
        curve.delete();
        throw error;
      }
    }

    _appendKey({frame, value = 0, type = 'hermite', tension = 0, bias = 0, continuity = 0}, insertCode) {
      const handle = this._live();
      const index = this.addKey(frame);
      if (index !== handle.keyCount() - 1) throw new EnvelopeError(`two keys at frame ${frame}`);
      const code = typeCode(type);
      if (code !== insertCode) check(handle.setType(index, code));
      check(handle.setValue(index, value));
      if (code === 2) check(handle.setParameters(index, tension, bias, continuity));
    }

    // The curve as plain data, every number the float the module holds.
    toObject() {
      return {name: this.name, insertType: this.insertType, timer: this.timer, keys: this.keys()};
    }

    // The curve file's text, as envhost writes it.
    toJSON() {
      return core.writeCurveText(this._live());
    }

    _live() {
      if (!this._handle) throw new EnvelopeError('the curve was deleted');
      return this._handle;
    }

    get keyCount() {
      return this._live().keyCount();
    }

    // The index of the new key (or of the key already at that frame).
    addKey(frame) {
      const index = this._live().addKey(frame);
      if (index < 0) {
        throw new EnvelopeError(
          Number.isNaN(frame) ? 'a key\'s frame must be a number' : `the module added no key at frame ${frame} (out of memory)`);
      }
      return index;
    }

    deleteKey(index) {
      check(this._live().deleteKey(index));
    }

    frame(index) {
      return this._key(index).frame(index);
    }
    value(index) {
      return this._key(index).value(index);
    }
    type(index) {
      return TYPE_NAMES[this._key(index).type(index)] ?? `type ${this._handle.type(index)}`;
    }
    tension(index) {
      return this._key(index).parameter(index, 0);
    }
    bias(index) {
      return this._key(index).parameter(index, 1);
    }
    continuity(index) {
      return this._key(index).parameter(index, 2);
    }
    // A Hermite key's tangents as the module computed them (0 for other keys).
    tangents(index) {
      const handle = this._key(index);
      return {incoming: handle.tangent(index, 0), outgoing: handle.tangent(index, 1)};
    }
    // The slopes (value per frame) with which the curve arrives at and leaves a Hermite key, as
    // the module's tangents give them; null where no Hermite segment meets the key.
    tangentSlopes(index) {
      const handle = this._key(index);
      const hermite = (i) => handle.type(i) === 2;
      const count = handle.keyCount();
      const slopes = {incoming: null, outgoing: null};
      if (!hermite(index)) return slopes;
      if (index + 1 < count) slopes.outgoing = handle.tangent(index, 0) / (handle.frame(index + 1) - handle.frame(index));
      if (index > 0 && hermite(index - 1)) {
        slopes.incoming = handle.tangent(index - 1, 1) / (handle.frame(index) - handle.frame(index - 1));
      }
      return slopes;
    }

    // Everything of one key.
    key(index) {
      return {
        frame: this.frame(index), value: this.value(index), type: this.type(index),
        tension: this.tension(index), bias: this.bias(index), continuity: this.continuity(index),
      };
    }
    keys() {
      return Array.from({length: this.keyCount}, (_, index) => this.key(index));
    }

    setFrame(index, frame) {
      check(this._live().setFrame(index, frame));
    }
    setValue(index, value) {
      check(this._live().setValue(index, value));
    }
    setType(index, type) {
      check(this._live().setType(index, typeCode(type)));
    }
    setTension(index, tension) {
      check(this._live().setParameter(index, COMPONENTS.tension, tension));
    }
    setBias(index, bias) {
      check(this._live().setParameter(index, COMPONENTS.bias, bias));
    }
    setContinuity(index, continuity) {
      check(this._live().setParameter(index, COMPONENTS.continuity, continuity));
    }

    get insertType() {
      return TYPE_NAMES[this._live().insertType()];
    }
    set insertType(type) {
      check(this._live().setInsertType(typeCode(type)));
    }
    get name() {
      return this._live().name();
    }
    set name(name) {
      this._live().setName(String(name ?? ''));
    }
    get timer() {
      return this._live().timer();
    }
    set timer(name) {
      this._live().setTimer(String(name ?? ''));
    }

    // The curve at the time, as the module's GetFloat answers it.
    evaluate(time) {
      return this._live().evaluate(time);
    }

    // The curve at each time, in one call into the module.
    evaluateMany(times) {
      const input = times instanceof Float32Array ? times : Float32Array.from(times);
      const handle = this._live();
      const bytes = input.length * 4;
      const address = core._malloc(Math.max(2 * bytes, 8));
      if (!address) throw new EnvelopeError(`no memory for ${input.length} times`);
      try {
        core.HEAPF32.set(input, address / 4);
        handle.evaluateMany(address, address + bytes, input.length);
        return core.HEAPF32.slice((address + bytes) / 4, (address + 2 * bytes) / 4);
      } finally {
        core._free(address);
      }
    }

    // Frees the curve's memory in the module; the curve cannot be used afterwards.
    delete() {
      if (!this._handle) return;
      live.unregister(this);
      this._handle.delete();
      this._handle = null;
    }
    [Symbol.dispose ?? Symbol.for('Symbol.dispose')]() {
      this.delete();
    }

    _key(index) {
      const handle = this._live();
      const count = handle.keyCount();
      if (!Number.isInteger(index) || index < 0 || index >= count) {
        throw new EnvelopeError(`there is no key ${index}: the curve has ${count} ${count === 1 ? 'key' : 'keys'}`);
      }
      return handle;
    }
  }
  Curve.curveOf = curveOf;
  return Curve;
}

function handlesOf(curves) {
  return Array.from(curves, (curve) => curve._live());
}

// The entries on whole files: project files, and export and import.
function makeFileEntries(core, Curve) {
  const bytesOf = (result) => settle(result, (r) => new Uint8Array(r.bytes()));
  const textOf = (result) => settle(result, (r) => r.text());
  return {
    // The project file that `envhost save` writes for the curves, as bytes.
    writeProject(curves) {
      const writer = new core.CoreProjectWriter();
      try {
        for (const handle of handlesOf(curves)) writer.add(handle);
        return bytesOf(writer.write());
      } finally {
        writer.delete();
      }
    },
    // The curves of a project file's bytes, as `envhost show` reads them, with `check`'s report.
    readProject(bytes, name = 'project') {
      const reader = new core.CoreProjectReader(toBytes(bytes), name);
      try {
        if (reader.error()) throw new EnvelopeError(reader.error(), reader.hint());
        const records = [];
        for (let i = 0; i < reader.recordCount(); i++) {
          if (!reader.isEnvelope(i)) continue;
          const handle = reader.takeCurve(i);
          const curve = handle ? new Curve(handle) : null;
          records.push({record: i, name: curve ? curve.name : '', curve, error: reader.recordError(i)});
        }
        const report = reader.report();
        const problems = report.split('\n').filter((line) => /^\s+(problem|unusual): /.test(line)).map((line) => line.trim());
        return {curves: records, problems, problemCount: reader.problems(), report};
      } finally {
        reader.delete();
      }
    },
    // `envhost export`: 'glb' (Uint8Array), 'gltf', 'csv' (sampled), 'keys-csv' or 'bezier' (text).
    // A glTF animation takes the curve's own name, else `name`.
    exportCurve(curve, format, {fps = 0, step = 1, name = 'envelope'} = {}) {
      const result = core.exportCurve(curve._live(), format, fps, step, name);
      return format === 'glb' ? bytesOf(result) : textOf(result);
    },
    // `envhost import` of a key CSV's text.
    importCsv(text, source = 'keys.csv') {
      return Curve.curveOf(core.importCsv(String(text), source));
    },
    // `envhost import` of a .gltf or .glb file's bytes (or a .gltf's text).
    importGltf(bytes, source = 'animation.glb', {fps = 0, animation = 0, channel = 0} = {}) {
      return Curve.curveOf(core.importGltf(toBytes(bytes), source, fps, animation, channel));
    },
  };
}

// The fitter: the fewest constant, linear and Hermite keys that hold samples within a tolerance.
function makeFitEntries(core, Curve) {
  // Float32 copies of the arrays in the module's memory, for the length of `work`.
  function withFloats(arrays, work) {
    const copies = arrays.map((array) => (array instanceof Float32Array ? array : Float32Array.from(array)));
    const addresses = [];
    try {
      for (const copy of copies) {
        const address = core._malloc(Math.max(copy.length * 4, 4));
        if (!address) throw new EnvelopeError(`no memory for ${copy.length} samples`);
        addresses.push(address);
        core.HEAPF32.set(copy, address / 4);
      }
      return work(addresses, copies.map((copy) => copy.length));
    } finally {
      for (const address of addresses) core._free(address);
    }
  }

  function checkMaxKeys(maxKeys) {
    if (maxKeys !== undefined && !(Number.isInteger(maxKeys) && maxKeys >= 1)) {
      throw new EnvelopeError(`maxKeys must be a whole number from 1, not ${maxKeys}`);
    }
  }

  // The fitted curve and what the fit came to: {samples, keys, constantKeys, linearKeys,
  // hermiteKeys, largestError, worstFrame}. The curve library checks the keys through the module
  // at every sample and refuses a fit that misses one, saying the largest error and its frame.
  function fitWithReport(frames, values, tolerance, {maxKeys} = {}) {
    checkMaxKeys(maxKeys);
    const fitter = new core.CoreFitter();
    try {
      const result = withFloats([frames, values], ([f, v], [frameCount, valueCount]) =>
        fitter.fit(f, frameCount, v, valueCount, Number(tolerance)));
      const report = fitter.report();
      const curve = Curve.curveOf(result);
      if (maxKeys !== undefined && report.keys > maxKeys) {
        curve.delete();
        throw new EnvelopeError(`the fit needs ${report.keys} keys, more than maxKeys ${maxKeys}`,
          'allow a larger tolerance or more keys');
      }
      return {curve, report};
    } finally {
      fitter.delete();
    }
  }

  return {
    fitWithReport,
    // The fitted curve alone: `envhost fit` over the same samples writes the same keys.
    fit: (frames, values, tolerance, options) => fitWithReport(frames, values, tolerance, options).curve,
  };
}

function toBytes(data) {
  if (typeof data === 'string') return new TextEncoder().encode(data);
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new EnvelopeError('expected the bytes as a Uint8Array, an ArrayBuffer or a string');
}

// Loads the WebAssembly module. Options go to the generated loader (for example wasmBinary,
// the module's bytes, or locateFile, where to fetch them from).
export default async function createEnvelope(options = {}) {
  const core = await loadCore(options);
  const Curve = makeCurveClass(core);
  return {
    Curve, EnvelopeError,
    ...makeFileEntries(core, Curve),
    ...makeFitEntries(core, Curve),
    // The module's name and interface version, as its type record gives them.
    module: core.moduleName(),
    // The bytes the module's heap has in use (for finding leaks).
    heapInUse: () => core.heapInUse(),
    // What the module said through the host's diagnostics since the last call, one per line.
    takeMessages: () => core.takeMessages(),
  };
}

export {createEnvelope};
