// The browser tests' own web server: the files of a folder served on
// 127.0.0.1, and a free port for a server of another kind (see hosts.mjs).

import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { extname, join, normalize } from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.wasm': 'application/wasm',
    '.cpp': 'text/plain; charset=utf-8',
};

// Serves the files of the folder `root` on 127.0.0.1, on a port that the
// system picks. Resolves to { origin, failed, close }; `failed` lists the
// requests answered with an error, as "404 /path". `headers` go with
// every file served: none by default, as the tests need, so that nothing
// is kept in the browser's cache without asking. `late` maps a path, as
// "/lesson.js", to the milliseconds its answer waits: a slow network.
export function serve(root, { headers = {}, late = {} } = {}) {
    const failed = [];
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = join(root, normalize(path.endsWith('/') ? `${path}index.html` : path));
        try {
            const body = await readFile(file);
            await new Promise((done) => setTimeout(done, late[path] ?? 0));
            response.writeHead(200, {
                'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
                ...headers,
            });
            response.end(body);
        } catch {
            failed.push(`404 ${path}`);
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found\n');
        }
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => resolve({
            origin: `http://127.0.0.1:${server.address().port}`,
            failed,
            // The browser may hold a connection open, one that it opened
            // ahead of a request that never came for one: closed here, it
            // does not keep the server waiting for it.
            close: () => new Promise((done) => {
                server.close(done);
                server.closeAllConnections();
            }),
        }));
    });
}

// A TCP port on 127.0.0.1 that is free now.
export function freePort() {
    return new Promise((done, failed) => {
        const server = createNetServer();
        server.on('error', failed);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => done(port));
        });
    });
}
