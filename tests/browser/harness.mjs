// What the browser tests and the page benchmark share: a small web server
// for a folder, and headless Chromium driven by puppeteer-core.

import { accessSync, constants } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { delimiter, extname, join, normalize, resolve } from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.wasm': 'application/wasm',
    '.cpp': 'text/plain; charset=utf-8',
};

// Serves the files of the folder `root` on 127.0.0.1, on a port that the
// system picks. Resolves to { origin, close }.
export function serve(root) {
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = join(root, normalize(path.endsWith('/') ? `${path}index.html` : path));
        try {
            const body = await readFile(file);
            response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found\n');
        }
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => resolve({
            origin: `http://127.0.0.1:${server.address().port}`,
            close: () => new Promise((done) => server.close(done)),
        }));
    });
}

// The Chromium to run: CHROMIUM from the environment, or the first of the
// usual names found on PATH. Undefined when there is none.
export function findChromium() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    const names = ['chromium', 'chromium-browser', 'google-chrome-stable', 'google-chrome'];
    for (const folder of (process.env.PATH ?? '').split(delimiter).filter(Boolean)) {
        for (const name of names) {
            try {
                accessSync(join(folder, name), constants.X_OK);
                return join(folder, name);
            } catch {
                // not in this folder
            }
        }
    }
    return undefined;
}

// puppeteer-core, from the folder that the build ran "npm ci" in.
export function loadPuppeteer(folder) {
    return createRequire(resolve(folder, 'package.json'))('puppeteer-core');
}

// Starts headless Chromium. puppeteer gives it a new, empty profile and
// removes that when the browser is closed. Chromium's sandbox cannot run as
// root, so only root goes without it.
export function launch(puppeteer, chromium) {
    const args = [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
    ];
    if (process.getuid?.() === 0) {
        args.push('--no-sandbox');
    }
    return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// Opens `url` in `page` and waits until the page has shown every output.
export async function open(page, url) {
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'done');
}
