// The page's service worker (see compiler-module.js): it answers the
// compile worker's fetches of the compiler's modules that the worker
// keeps in Cache Storage, and nothing else. Such a fetch asks for
// compiler/NAME.wasm?checked, with the name of the worker's store in the
// header X-Compiler-Store and the module's SHA-256, as the site's
// manifest has it, in X-Compiler-Sha256, and is answered with the stored
// Response as it is, so that the browser can keep the module's compiled
// code beside it, once the stored bytes have that SHA-256: any page of the
// same origin can change the store, and a module that is not the
// manifest's is never handed on. A module that the store does not have,
// or not as the manifest says, is answered 404, and the worker then goes
// on without this. Every other request of the page and its workers goes
// to the network as if there were no service worker.
//
// It is a plain script, loaded from the site's own address, and it
// evaluates nothing and fetches nothing: it only reads the store.

const STORE_HEADER = 'X-Compiler-Store';
const SHA_HEADER = 'X-Compiler-Sha256';
const compilerFolder = new URL('compiler/', self.location.href).href;

// Where the browser can route requests past a service worker (Chromium's
// InstallEvent.addRoutes), every request but the stored modules' goes so,
// and the service worker need not even start for the page's own loading.
self.addEventListener('install', (event) => {
    const routed = Promise.resolve(event.addRoutes?.([{
        condition: { not: { urlPattern: new URLPattern({ search: 'checked' }) } },
        source: 'network',
    }]));
    event.waitUntil(routed.catch(() => {}));
    self.skipWaiting();
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

const hex = (digest) => Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');

// The Response stored for `url` in the store `cacheName` when its bytes
// have the SHA-256 `sha256`, else a 404. The bytes checked are those of
// its clone, which reads the same stored body as the Response handed on.
async function checked(url, cacheName, sha256) {
    try {
        const kept = await caches.match(url, { cacheName });
        if (kept && hex(await crypto.subtle.digest('SHA-256', await kept.clone().arrayBuffer())) === sha256) {
            return kept;
        }
    } catch {
        // As if it were not stored.
    }
    return new Response(null, { status: 404 });
}

self.addEventListener('fetch', (event) => {
    const { request } = event;
    const url = new URL(request.url);
    const cacheName = request.headers.get(STORE_HEADER);
    const sha256 = request.headers.get(SHA_HEADER);
    if (request.method !== 'GET' || url.search !== '?checked' || cacheName === null || sha256 === null
        || !url.href.startsWith(compilerFolder) || !url.pathname.endsWith('.wasm')
        || !cacheName.startsWith(`compiler ${compilerFolder} `)) {
        return;
    }
    url.search = '';
    event.respondWith(checked(url.href, cacheName, sha256));
});
