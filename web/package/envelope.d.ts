// The envelope curve engine: the channel module compiled to WebAssembly.

/** A key's interpolation: constant (a step), linear, or Hermite (Kochanek–Bartels tangents). */
export type KeyType = 'constant' | 'linear' | 'hermite';

/** One key; the TCB components belong to Hermite keys (0 for the others). */
export interface Key {
  frame: number;
  value: number;
  type: KeyType;
  tension: number;
  bias: number;
  continuity: number;
}

/** A curve as plain data, as `Curve.toObject()` gives it and `Curve.fromObject()` takes it. */
export interface CurveData {
  name?: string;
  insertType?: KeyType;
  timer?: string;
  keys: Array<Pick<Key, 'frame'> & Partial<Key>>;
}

/** Input the library cannot read (envhost's message and hint), or an edit the module refused. */
export class EnvelopeError extends Error {
  readonly name: 'EnvelopeError';
  /** How to put it right, when there is a way; otherwise ''. */
  readonly hint: string;
}

/** An envelope made by the module; end it with `delete()` (or a `using` declaration). */
export class Curve {
  /** A curve without keys. */
  constructor();
  /** Reads a curve file's text as envhost does; throws EnvelopeError with envhost's message. */
  static fromJSON(text: string, source?: string): Curve;
  /** Builds a curve from plain data, key by key in ascending frames. */
  static fromObject(data: CurveData): Curve;
  /** The curve file's text, as envhost writes it. */
  toJSON(): string;
  /** The curve as plain data, every number the float the module holds. */
  toObject(): Required<Omit<CurveData, 'keys'>> & {keys: Key[]};

  readonly keyCount: number;
  /** Adds a key of the insert type with value 0; answers its index (or that of the key already at the frame). */
  addKey(frame: number): number;
  deleteKey(index: number): void;

  frame(index: number): number;
  value(index: number): number;
  type(index: number): KeyType;
  tension(index: number): number;
  bias(index: number): number;
  continuity(index: number): number;
  key(index: number): Key;
  keys(): Key[];
  /** The Hermite key's tangents as the module stores them (per segment). */
  tangents(index: number): {incoming: number; outgoing: number};
  /** The slopes (value per frame) where Hermite segments arrive at and leave the key; null where none does. */
  tangentSlopes(index: number): {incoming: number | null; outgoing: number | null};

  /** Moves the key; throws EnvelopeError for a frame at or past a neighbour's. */
  setFrame(index: number, frame: number): void;
  setValue(index: number, value: number): void;
  setType(index: number, type: KeyType): void;
  /** TCB components of a Hermite key (others refuse them); the tangents follow at once. */
  setTension(index: number, tension: number): void;
  setBias(index: number, bias: number): void;
  setContinuity(index: number, continuity: number): void;

  /** The type of keys added later. */
  insertType: KeyType;
  /** The channel's name ('' for none). */
  name: string;
  /** The named timer the envelope reads its time from ('' for none). */
  timer: string;

  /** The curve at the time, as the module's GetFloat answers it. */
  evaluate(time: number): number;
  /** The curve at each time, in one call into the module. */
  evaluateMany(times: Float32Array | ArrayLike<number>): Float32Array;

  /** Frees the curve in the module; using it afterwards throws. */
  delete(): void;
  [Symbol.dispose](): void;
}

/** One envelope record of a project file. */
export interface ProjectCurve {
  /** The record's index in the file. */
  record: number;
  name: string;
  /** null when the record does not load as it is stored; `error` says why. */
  curve: Curve | null;
  error: string;
}

export interface Project {
  curves: ProjectCurve[];
  /** `check`'s problem and unusual findings, one line each ("problem: ..."). */
  problems: string[];
  problemCount: number;
  /** `check`'s whole report. */
  report: string;
}

/** What a fit came to. */
export interface FitReport {
  samples: number;
  keys: number;
  constantKeys: number;
  linearKeys: number;
  hermiteKeys: number;
  /** The largest difference at a sample, as the module evaluates the fitted curve. */
  largestError: number;
  /** The frame of that sample. */
  worstFrame: number;
}

export interface FitOptions {
  /** Refuse a fit of more keys than this (a whole number from 1). */
  maxKeys?: number;
}

export type ExportFormat = 'glb' | 'gltf' | 'csv' | 'keys-csv' | 'bezier';

export interface Engine {
  Curve: typeof Curve;
  EnvelopeError: typeof EnvelopeError;
  /** The module's name and interface version ("Envelope 1"). */
  module: string;
  /** The bytes the module's heap has in use (for finding leaks). */
  heapInUse(): number;
  /** What the module said through the host's diagnostics since the last call, one per line. */
  takeMessages(): string;
  /** The project file `envhost save` writes for the curves. */
  writeProject(curves: Iterable<Curve>): Uint8Array;
  /** A project file's curves as `envhost show` reads them, with `check`'s findings. Throws for a file that is no project. */
  readProject(bytes: Uint8Array | ArrayBuffer, name?: string): Project;
  /** `envhost export`: GLB as bytes, the other formats as text. A glTF animation takes the
   * curve's own name, else `name` (default 'envelope'), as envhost takes the file's. */
  exportCurve(curve: Curve, format: 'glb', options?: {fps?: number; name?: string}): Uint8Array;
  exportCurve(curve: Curve, format: Exclude<ExportFormat, 'glb'>, options?: {fps?: number; step?: number; name?: string}): string;
  /** The fewest constant, linear and Hermite keys the curve library's fitter finds that hold
   * every sample within `tolerance` (absolute), checked through the module at every sample: the
   * keys `envhost fit` writes for the same samples. Frames must ascend strictly, frames and
   * values be finite (both are taken as floats) and the tolerance a finite number from 0. Throws
   * EnvelopeError for samples it cannot take, for a fit of more than `maxKeys` keys, and for a
   * fit that misses a sample (saying the largest error and its frame). */
  fit(frames: Float32Array | ArrayLike<number>, values: Float32Array | ArrayLike<number>, tolerance: number,
    options?: FitOptions): Curve;
  /** fit, with what the fit came to. */
  fitWithReport(frames: Float32Array | ArrayLike<number>, values: Float32Array | ArrayLike<number>,
    tolerance: number, options?: FitOptions): {curve: Curve; report: FitReport};
  /** `envhost import` of a key CSV. */
  importCsv(text: string, source?: string): Curve;
  /** `envhost import` of a glTF (text or bytes) or GLB file. */
  importGltf(bytes: Uint8Array | ArrayBuffer | string, source?: string,
    options?: {fps?: number; animation?: number; channel?: number}): Curve;
}

/** Options for the generated loader, such as `wasmBinary` (the module's bytes) or `locateFile`. */
export interface LoadOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}

/** Loads the WebAssembly module. */
export default function createEnvelope(options?: LoadOptions): Promise<Engine>;
export {createEnvelope};
