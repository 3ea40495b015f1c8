// The page's offline copy: every file of one build, kept at the first visit and served from then on
// whether or not there is a network. A new build is a new worker (web-finish.sh writes its version
// in), which takes over at once and drops the cache of the old one.
'use strict';
var VERSION = '@VERSION@';
var FILES = [@FILES@];
var CACHE = 'vexmire-' + VERSION;

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    // Checked with the server (a file the page just loaded comes from the browser's cache when it is
    // still the same), so that the files are this build's.
    return cache.addAll(FILES.map(function(name) { return new Request(name, {cache: 'no-cache'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf('vexmire-') === 0 && name !== CACHE;
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  if (event.request.method !== 'GET') return;
  var url = new URL(event.request.url);
  if (url.origin !== location.origin) return;
  event.respondWith(caches.open(CACHE).then(function(cache) {
    // The page's address with a query (a replay to watch) is the page itself.
    return cache.match(event.request, {ignoreSearch: true}).then(function(kept) {
      if (kept) return kept;
      if (url.pathname.endsWith('/')) return cache.match('index.html').then(function(page) { return page || fetch(event.request); });
      return fetch(event.request);
    });
  }));
});
