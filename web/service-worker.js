// The page's service worker: keeps the page, its scripts (the WebAssembly
// is inside ray2mml.js), its font and its icons in one cache, so that the
// page loads and converts with the network gone. The build fills in the
// list and the cache's name, a hash of what the cache holds: a new build
// has a new name, its cache is filled whole, and the older one is deleted.
// Every URL is relative to this file, so the page may live under any path.

const kFiles = @PAGE_FILES@;
const kCacheName = "ray2mml-@PAGE_HASH@";

// Named by the scope too: two copies of the page under two paths of one
// site keep caches of their own.
const cacheName = `${kCacheName} ${self.registration.scope}`;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(cacheName).then((cache) => cache.addAll(["./", ...kFiles])).then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  const older = (name) =>
    name !== cacheName && name.startsWith("ray2mml-") && name.endsWith(` ${self.registration.scope}`);
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter(older).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches.open(cacheName).then((cache) =>
      cache.match(event.request, { ignoreSearch: true }).then((kept) => kept ?? fetch(event.request)),
    ),
  );
});
