// Opening and saving: curve JSON, project files, key CSV and glTF/GLB, through the library.
const PROJECT_MAGIC = [0x54, 0x4f, 0x56, 0x50, 0x52, 0x4f, 0x4a, 0x1a];

function isProject(bytes) {
  return PROJECT_MAGIC.every((b, i) => bytes[i] === b);
}

function isGlb(bytes) {
  return bytes[0] === 0x67 && bytes[1] === 0x6c && bytes[2] === 0x54 && bytes[3] === 0x46;
}

// The curves in a file's bytes, with the findings of a damaged project: {curves, notes}.
export function readFileBytes(engine, name, bytes) {
  const lower = name.toLowerCase();
  if (isProject(bytes)) {
    const project = engine.readProject(bytes, name);
    const refused = project.curves.filter((c) => !c.curve).map((c) => c.error);
    return {curves: project.curves.map((c) => c.curve).filter(Boolean), notes: [...project.problems, ...refused]};
  }
  if (isGlb(bytes) || lower.endsWith('.gltf') || lower.endsWith('.glb')) {
    return {curves: [engine.importGltf(bytes, name)], notes: []};
  }
  const text = new TextDecoder().decode(bytes);
  if (lower.endsWith('.csv')) return {curves: [engine.importCsv(text, name)], notes: []};
  return {curves: [engine.Curve.fromJSON(text, name)], notes: []};
}

const SAVERS = {
  json: (engine, doc) => ({data: doc.current.curve.toJSON(), type: 'application/json', extension: 'json'}),
  project: (engine, doc) => ({data: engine.writeProject(doc.entries.map((e) => e.curve)),
    type: 'application/octet-stream', extension: 'tov'}),
  glb: (engine, doc) => ({data: engine.exportCurve(doc.current.curve, 'glb', {name: doc.current.label}),
    type: 'model/gltf-binary', extension: 'glb'}),
  gltf: (engine, doc) => ({data: engine.exportCurve(doc.current.curve, 'gltf', {name: doc.current.label}),
    type: 'model/gltf+json', extension: 'gltf'}),
  csv: (engine, doc) => ({data: engine.exportCurve(doc.current.curve, 'keys-csv'), type: 'text/csv', extension: 'csv'}),
  samples: (engine, doc) => ({data: engine.exportCurve(doc.current.curve, 'csv'), type: 'text/csv', extension: 'csv'}),
};

// The bytes or text of the document in a format, with a file name for it.
export function saveAs(engine, doc, format) {
  const saver = SAVERS[format];
  if (!saver) throw new Error(`unknown format ${format}`);
  if (format !== 'project' && !doc.current) throw new Error('no curve is selected');
  const {data, type, extension} = saver(engine, doc);
  const base = format === 'project' ? 'curves' : (doc.current.label || 'curve').replace(/[^\w.-]+/g, '_');
  return {data, type, name: `${base}.${extension}`};
}

export function download({data, type, name}) {
  const url = URL.createObjectURL(new Blob([data], {type}));
  const link = Object.assign(document.createElement('a'), {href: url, download: name});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
