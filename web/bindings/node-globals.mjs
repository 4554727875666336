// Placed before the generated loader: under Node.js it reads its files through require and
// __dirname, which an ES module lacks.
const isNode = typeof process === 'object' && typeof process.versions?.node === 'string';
const require = isNode ? (await import('node:module')).createRequire(import.meta.url) : undefined;
const __dirname = isNode ? require('node:path').dirname(require('node:url').fileURLToPath(import.meta.url)) : '';
