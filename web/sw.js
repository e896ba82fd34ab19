// The service worker: keeps every file of the site in the browser's cache, so that once loaded
// the game starts and plays with no network. A new build of the site (a new version.js) is
// cached whole before it replaces the old one.
'use strict';
importScripts('version.js');
const CACHE = 'cribbage-' + self.CRIB_SITE_VERSION;
const FILES = ['./', 'index.html', 'glue.js', 'cribbage.js', 'cribbage.wasm', 'cribbage.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'version.js'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('cribbage-') && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The site's own files come from the cache first (the network only for what is not there);
// everything else, the game's WebSocket included, goes to the network untouched.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
