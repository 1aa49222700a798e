// The offline copy of one build of the game. Every file but the page has its content's hash in its
// name, so a page only ever asks for its own build's files; this worker keeps one build's set in
// a cache named by its version and deletes the others once it takes over.
const VERSION = '@VERSION@';
const FILES = ['./', @FILES@];
const CACHE = 'driftrails-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Through the HTTP cache: the page the browser just loaded is checked again (a 304 when it
    // is this build's), the hashed files it just downloaded are taken as they are.
    const requests = FILES.map((f, i) => new Request(f, { cache: i === 0 ? 'no-cache' : 'default' }));
    const replies = await Promise.all(requests.map((r) => fetch(r)));
    for (const reply of replies) if (!reply.ok) throw new Error(reply.url + ': ' + reply.status);
    // A deployment between this worker's download and the page's would pair two builds: refuse it,
    // the next visit installs the newer worker.
    const page = await replies[0].clone().text();
    if (!page.includes(VERSION)) throw new Error('the page is of another build');
    await Promise.all(requests.map((r, i) => cache.put(r, replies[i])));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('driftrails-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page from the network first, so a new deployment shows on the next reload; offline, the
    // page of the build this worker keeps.
    event.respondWith(fetch(request).catch(async () => (await caches.open(CACHE)).match('./')));
    return;
  }
  event.respondWith((async () => (await (await caches.open(CACHE)).match(request)) || fetch(request))());
});
