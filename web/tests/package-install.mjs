// The package as a user gets it: `npm pack` makes the tarball, `npm install FILE` installs it
// into a new project, and the example of the package's README runs there as written.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

const packageDir = process.env.ENVELOPE_WEB_PACKAGE;
const npm = process.env.NPM ?? 'npm';

function run(command, args, cwd) {
  return execFileSync(command, args, {cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

test('the tarball installs with npm install FILE and its README example runs', (t) => {
  const folder = mkdtempSync(join(tmpdir(), 'envelope-package-'));
  t.after(() => rmSync(folder, {recursive: true, force: true}));
  const tarball = run(npm, ['pack', '--silent', '--pack-destination', folder, packageDir], folder).trim().split('\n').pop();
  writeFileSync(join(folder, 'package.json'), JSON.stringify({name: 'user', private: true, type: 'module'}));
  run(npm, ['install', '--offline', '--no-audit', '--no-fund', join(folder, tarball)], folder);

  const readme = readFileSync(join(packageDir, 'README.md'), 'utf8');
  const [example, fitExample] = Array.from(readme.matchAll(/```js\n([\s\S]*?)```/g), (m) => m[1]);
  writeFileSync(join(folder, 'example.mjs'), example);
  writeFileSync(join(folder, 'fit-example.mjs'), fitExample);
  const lines = run(process.execPath, ['example.mjs'], folder).trim().split('\n');
  // The value at 12.5, the five values, then the curve back from the project file.
  assert.match(lines[0], /^-?\d+(\.\d+)?(e[-+]\d+)?$/);
  assert.match(lines[1], /^Float32Array\(5\)/);
  const curve = JSON.parse(lines.slice(2).join('\n'));
  assert.deepEqual(curve.keys.map((key) => key.frame), [0, 10, 15, 20]);
  assert.equal(curve.keys[2].value, 3);

  // The fit example: far fewer keys than samples, every sample within the tolerance.
  const [keyCount, held] = run(process.execPath, ['fit-example.mjs'], folder).trim().split(' ');
  assert.ok(Number(keyCount) >= 2 && Number(keyCount) < 40, keyCount);
  assert.equal(held, 'true');

  const installed = JSON.parse(readFileSync(join(folder, 'node_modules/envelope-curves/package.json'), 'utf8'));
  assert.equal(installed.types, './envelope.d.ts');
  readFileSync(join(folder, 'node_modules/envelope-curves/envelope.d.ts'), 'utf8');
});
