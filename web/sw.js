// Column Hop's service worker: keeps the page and the game's files of one build in a cache
// named after the build, so that later visits start at once and play offline. The build writes
// the version and the list of files below (cmake/PackPage.cmake).
//
// A new build's worker fills its own cache beside the running one (taking what the old cache
// or the page already holds under the same content-hashed name instead of downloading it
// again), then waits until the pages of the old build are gone or one of them asks it to take
// over ("update ready" on the page); once it runs, the caches of other builds go.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'columnhop-' + VERSION;
const FILES = [/* @FILES@ */];
const PAGE = 'index.html';

const url = (name) => new URL(name, self.location).href;

async function fill() {
  const cache = await caches.open(CACHE);
  for (const name of [PAGE, ...FILES]) {
    if (await cache.match(url(name))) continue;
    // The page keeps what it downloaded on the first visit; an older build's cache has the
    // files that did not change. A content-hashed name holds the same bytes wherever it is.
    let response = name === PAGE ? undefined : await caches.match(url(name));
    if (!response) {
      response = await fetch(url(name), { cache: name === PAGE ? 'no-cache' : 'default' });
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      // The page and this worker come from one build only while the server's files stay put.
      if (name === PAGE && !(await response.clone().text()).includes(VERSION)) {
        throw new Error('the page on the server is of another build than this worker');
      }
    }
    await cache.put(url(name), response);
  }
}

self.addEventListener('install', (event) => event.waitUntil(fill()));

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('columnhop-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;  // the leaderboard's posts go to the server
  const at = new URL(request.url);
  if (at.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = at.pathname.startsWith(scope.pathname) ? at.pathname.slice(scope.pathname.length) : null;
  // The page itself, whatever its query (the query is the game's command line).
  if (request.mode === 'navigate' && (name === '' || name === PAGE)) {
    event.respondWith(fromCache(url(PAGE), request));
  } else if (name !== null && FILES.includes(name)) {
    event.respondWith(fromCache(url(name), request));
  }
});

// The cached copy, or the network where the cache lost it (the browser may clear storage).
async function fromCache(key, request) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(key);
  return kept || fetch(request);
}
