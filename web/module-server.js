// The page's service worker (see compiler-module.js): it answers the
// compile worker's fetches of the compiler's modules that the worker
// keeps in Cache Storage, and nothing else. Such a fetch asks for
// compiler/NAME.wasm?stored, with the name of the worker's store in the
// header X-Compiler-Store, and is answered with the stored Response as it
// is, so that the browser can keep the module's compiled code beside it;
// a module that the store does not have is answered 404, and the worker
// then goes on without this. Every other request of the page and its
// workers goes to the network as if there were no service worker.
//
// It is a plain script, loaded from the site's own address, and it
// evaluates nothing and fetches nothing: it only reads the store.

const STORE_HEADER = 'X-Compiler-Store';
const compilerFolder = new URL('compiler/', self.location.href).href;

// Where the browser can route requests past a service worker (Chromium's
// InstallEvent.addRoutes), every request but the stored modules' goes so,
// and the service worker need not even start for the page's own loading.
self.addEventListener('install', (event) => {
    const routed = Promise.resolve(event.addRoutes?.([{
        condition: { not: { urlPattern: new URLPattern({ search: 'stored' }) } },
        source: 'network',
    }]));
    event.waitUntil(routed.catch(() => {}));
    self.skipWaiting();
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
    const { request } = event;
    const url = new URL(request.url);
    const cacheName = request.headers.get(STORE_HEADER);
    if (request.method !== 'GET' || url.search !== '?stored' || cacheName === null
        || !url.href.startsWith(compilerFolder) || !url.pathname.endsWith('.wasm')
        || !cacheName.startsWith(`compiler ${compilerFolder} `)) {
        return;
    }
    url.search = '';
    event.respondWith(caches.match(url.href, { cacheName })
        .then((kept) => kept ?? new Response(null, { status: 404 }), () => new Response(null, { status: 404 })));
});
