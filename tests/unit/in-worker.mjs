// Runs web/run-worker.js in a thread of Node's as a browser runs it in a
// worker: the messages that it is sent and that it sends go through the
// thread's port, as a worker's do through its own.

import { parentPort } from 'node:worker_threads';

globalThis.onmessage = null;
globalThis.postMessage = (message) => parentPort.postMessage(message);
await import('../../web/run-worker.js');
parentPort.on('message', (data) => globalThis.onmessage({ data }));
