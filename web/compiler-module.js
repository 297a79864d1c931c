// Lets the browser keep the code that it compiles of the compiler's
// modules from one visit to the next, where it can.
//
// The compile worker keeps the compiler's files in Cache Storage (see
// CompilerFiles in compiler-files.js). Chromium keeps compiled code for a
// module only when WebAssembly.compileStreaming is given a Response that
// came from a fetch by its URL: one answered from the browser's own cache,
// or by a service worker from Cache Storage, in which case the code is
// kept beside the stored file. A Response that the worker reads from Cache
// Storage itself, in any context (the page's thread, a worker, a worker
// started from a blob: URL), has none kept, nor has one made of bytes, and
// the site holds the largest module only compressed, which the worker
// inflates itself. So the page registers module-server.js, a service
// worker whose one task is to answer the compile worker's fetches of the
// stored modules from Cache Storage, each once its SHA-256 is the
// manifest's; the compile worker, started from a blob: URL, is served by
// the page's service worker as the page is.
//
// Where there is no service worker (plain http from another host, a
// private window, a browser that refuses it), or it does not take charge
// of the page in time, the compile worker reads the store itself.

// How long the page waits for the service worker to take charge of it,
// the first time: it installs in a few milliseconds, and the compile
// worker is started without it after this.
const TAKE_CHARGE_MS = 3000;

// Whether a service worker answers the compile worker's fetches of the
// stored modules: registers it once a page, and resolves when the page is
// in its charge, or when it cannot be. The compile worker is to be started
// after this, so that the service worker answers for it too.
let serving = null;
export function serveStoredModules() {
    serving ??= register();
    return serving;
}

// Whether the page is in the service worker's charge now, which the
// compile worker is told when it starts.
export const modulesServed = () => Boolean(globalThis.navigator?.serviceWorker?.controller);

async function register() {
    const container = globalThis.navigator?.serviceWorker;
    if (!container || !globalThis.isSecureContext) {
        return false;
    }
    try {
        await container.register(new URL('module-server.js', import.meta.url));
    } catch {
        return false;
    }
    if (!container.controller) {
        await new Promise((resolve) => {
            const timer = setTimeout(resolve, TAKE_CHARGE_MS);
            container.addEventListener('controllerchange', () => {
                clearTimeout(timer);
                resolve();
            }, { once: true });
        });
    }
    return modulesServed();
}
