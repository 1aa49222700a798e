// Makes build/web/site a deployable build: the game's files get their content's hash in their
// names, the page and the offline worker are written with those names and the build's version,
// and the manifest and icons are copied beside them. Run after every link (web/CMakeLists.txt).
// Usage: node stamp.mjs SITE_DIR WEB_SOURCE_DIR
import { createHash } from 'node:crypto';
import { copyFileSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, source] = process.argv.slice(2);
const GAME = ['driftrails.js', 'driftrails.wasm', 'driftrails.data'];
const STATIC = ['manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

const hash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const named = {};
for (const f of GAME) {
  const dot = f.indexOf('.');
  named[f] = `${f.slice(0, dot)}.${hash(readFileSync(join(site, f)))}${f.slice(dot)}`;
}
const keep = new Set(Object.values(named));
for (const f of readdirSync(site)) // earlier builds' copies
  if (/^driftrails\.[0-9a-f]{12}\.(js|wasm|data)$/.test(f) && !keep.has(f)) rmSync(join(site, f));
for (const f of GAME) copyFileSync(join(site, f), join(site, named[f]));
for (const f of STATIC) copyFileSync(join(source, f), join(site, f));

const page = readFileSync(join(source, 'index.html'), 'utf8');
const version = hash(Object.values(named).join() + page + STATIC.map((f) => hash(readFileSync(join(source, f)))).join());
const stamped = page
  .replace(/\/\*FILES\*\/[\s\S]*?\/\*END\*\//, () => JSON.stringify(named))
  .replace('</head>', `<meta name="driftrails-version" content="${version}">\n</head>`);
if (stamped === page) throw new Error('index.html has no /*FILES*/ list to fill');
writeFileSync(join(site, 'index.html'), stamped);
const worker = readFileSync(join(source, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', [...Object.values(named), ...STATIC].map((f) => JSON.stringify(f)).join(', '));
writeFileSync(join(site, 'sw.js'), worker);
writeFileSync(join(site, 'version.txt'), version + '\n');
console.log(`stamp: build ${version}: ${Object.values(named).join(' ')}`);
