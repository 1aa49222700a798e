// A static file server for the browser build, on 127.0.0.1 only, caching as a host should: files
// with their content's hash in their name are kept for a year (they never change), everything else
// (the page, the offline worker, the manifest) is checked again on every use; all with validators
// (ETag, Last-Modified), so a check costs a 304 and no body. Bodies go gzipped when asked for.
// Usage: node serve.mjs SITE_DIR PORT   (PORT 0 picks a free one; the chosen port is printed)
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep, basename } from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.txt']);
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

// `onSent(path, status, bytes)` hears of every reply (the tests count what a visit downloads).
export function serve(siteDir, port = 0, { onSent } = {}) {
  const root = resolve(siteDir);
  const cache = new Map(); // path -> { mtimeMs, size, body, gzip, etag }
  async function load(file) {
    const s = await stat(file);
    if (!s.isFile()) throw new Error('not a file');
    const hit = cache.get(file);
    if (hit && hit.mtimeMs === s.mtimeMs && hit.size === s.size) return hit;
    const body = await readFile(file);
    const entry = {
      mtimeMs: s.mtimeMs, size: s.size, body, mtime: s.mtime,
      gzip: COMPRESSIBLE.has(extname(file)) ? gzipSync(body, { level: 9 }) : null,
      etag: '"' + createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"',
    };
    cache.set(file, entry);
    return entry;
  }
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) { // no way out of the site folder
      res.writeHead(403).end();
      return;
    }
    let entry;
    try {
      entry = await load(file);
    } catch {
      res.writeHead(404).end('not found');
      return;
    }
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': entry.etag,
      'Last-Modified': entry.mtime.toUTCString(),
      'Vary': 'Accept-Encoding',
    };
    const inm = req.headers['if-none-match'], ims = req.headers['if-modified-since'];
    if (inm ? inm.split(/\s*,\s*/).includes(entry.etag) : ims && Date.parse(ims) >= Math.floor(entry.mtimeMs / 1000) * 1000) {
      res.writeHead(304, headers).end();
      if (onSent) onSent(path, 304, 0);
      return;
    }
    let body = entry.body;
    if (entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = entry.gzip;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    if (onSent) onSent(path, 200, req.method === 'HEAD' ? 0 : body.length);
  });
  return new Promise((ok) => server.listen(port, '127.0.0.1', () => ok(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 8080));
  console.log(`serving ${process.argv[2]} on http://127.0.0.1:${server.address().port}/`);
}
