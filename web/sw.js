// The game's service worker: a second visit starts without the network, and
// content once fetched plays offline.
//
// One cache per build: scripts/web writes the build's version (a hash over the
// shipped files) and the list of files the game starts with. Installing fetches
// them all into the build's cache, or none (a failed install leaves the worker
// before it in charge); the new worker takes over at once and deletes the
// caches of other builds. Content fetched later (per-level packs) is kept as it
// arrives, and only once its whole body is there with a 200.
"use strict";

const VERSION = "__BUILD_VERSION__";
const FILES = __BUILD_FILES__;
const scope = new URL(self.registration.scope);
// Caches belong to the whole origin: each copy of the game (one per folder)
// names its own by its folder, "adventure-/" or "adventure-/beta/", and ends
// with the build's version.
const PREFIX = "adventure-" + scope.pathname;
const CACHE = PREFIX + VERSION;
const ours = (name) => name.startsWith(PREFIX) && !name.slice(PREFIX.length).includes("/");
const page = new URL("index.html", scope).href;
const shipped = new Set(FILES.map((f) => new URL(f, scope).href));
// Content fetched at run time: packs and anything under a content folder.
const isContent = (url) => /\.data$/.test(url.pathname) || url.pathname.startsWith(scope.pathname + "content/");

// The response once its whole body arrived: a cut download rejects here, or
// comes out shorter than the length the server announced.
async function whole(response) {
  const body = await response.arrayBuffer();
  const length = response.headers.get("Content-Length");
  if (length !== null && !response.headers.has("Content-Encoding") && Number(length) !== body.byteLength)
    throw new Error(`${response.url}: ${body.byteLength} of ${length} bytes`);
  return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // Every file whole before any is kept. "no-cache": a file the HTTP cache
    // still holds from an older build is checked with the server first (an
    // unchanged one costs a 304, not a download).
    const files = await Promise.all(FILES.map(async (f) => {
      const url = new URL(f, scope).href;
      const response = await fetch(new Request(url, { cache: "no-cache" }));
      if (response.status !== 200) throw new Error(`${url}: HTTP ${response.status}`);
      return [url, await whole(response)];
    }));
    try {
      const cache = await caches.open(CACHE);
      await Promise.all(files.map(([url, response]) => cache.put(url, response)));
    } catch (e) {
      await caches.delete(CACHE);  // out of space, say: no build half in the cache
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    // Only this copy's own caches: another copy of the game or a hosting page
    // on the same origin keeps its own.
    await Promise.all(names.filter((n) => ours(n) && n !== CACHE).map((n) => caches.delete(n)));
    await self.clients.claim();
  })());
});

async function fromCacheOrNetwork(event, key) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(key);
  if (cached) return cached;
  const response = await fetch(event.request);
  if (response.status === 200 && response.type === "basic" && isContent(new URL(key)))
    event.waitUntil(whole(response.clone()).then((r) => cache.put(key, r)).catch(() => {}));
  return response;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || request.headers.has("Range")) return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page, at any of its addresses (?drawEveryFrame and the like), is the build's page.
  if (request.mode === "navigate") {
    if (url.pathname === scope.pathname || url.href.split(/[?#]/)[0] === page)
      event.respondWith(fromCacheOrNetwork(event, page));
    return;
  }
  url.hash = "";
  if (shipped.has(url.href) || isContent(url)) event.respondWith(fromCacheOrNetwork(event, url.href));
});
