// The reader's service worker: after one visit the page, the program, the issue and its music
// open without a network. @BUILD@ and @FILES@ are filled in by web/finish-site.js for each build;
// a new build has a new cache name, so it replaces the old one as soon as it is installed.
'use strict';
const Cache = 'reader-' + '@BUILD@';
const Files = JSON.parse('@FILES@');

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('reader-') && n !== Cache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's own files come from the cache (the address's query and fragment aside); anything
// else goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(Cache)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
