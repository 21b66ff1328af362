// Offline and installable, where a service worker can run: served over
// HTTP(S), not opened from disk. The manifest's link is added only then,
// so that a page opened from disk asks for nothing it cannot load. Both
// URLs are relative, so the page works under any path prefix.

export function offerOffline() {
  if (!["http:", "https:"].includes(location.protocol)) return;
  const link = document.createElement("link");
  link.rel = "manifest";
  link.href = "manifest.webmanifest";
  document.head.append(link);
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("service-worker.js").catch(() => {
      // Without it the page works as from disk: online only.
    });
  }
}
