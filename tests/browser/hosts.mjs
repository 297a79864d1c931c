// Web servers from Debian, each as it is installed, serving the lesson's
// site on 127.0.0.1 for the host checks of host.checks.mjs. Each runs as the
// test's own child, in the foreground, with its configuration, its pid
// file and its logs in a temporary folder of its own; nothing in /etc is
// changed, and the server is stopped when the check ends, or fails.
//
//   nginx     Debian's nginx.conf (its mime.types and gzip on for
//             text/html alone), with a server block of the test's own in
//             place of the sites that Debian enables
//   apache    Debian's apache2 with the modules that it enables (among
//             them mod_deflate, which compresses .wasm but not .tar), the
//             site its DocumentRoot with AllowOverride All, so that the
//             site's own .htaccess applies
//   lighttpd  Debian's lighttpd.conf, with the modules and types that it
//             enables, on another port and root
//   python    Python's http.server, which compresses nothing, with .wasm
//             sent as application/octet-stream, as on many shared hosts
//
// Run as root (as CI does), the three from Debian run as its www-data, as
// they are configured to, which reads the site as a host's server would:
// from a copy of the site that anyone may read, since the site's own
// folder may be in one that only its owner may enter (root's home, or a
// folder that mktemp made). A server that refuses the site's first page
// is named with its answer and its log, at once.

import { spawn } from 'node:child_process';
import {
    chmodSync, chownSync, cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync,
} from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort } from './server.mjs';

const asRoot = process.getuid?.() === 0;

// Debian's www-data, [uid, gid], which the servers' workers run as.
function wwwData() {
    const [, , uid, gid] = readFileSync('/etc/passwd', 'utf8').split('\n')
        .find((line) => line.startsWith('www-data:')).split(':');
    return [Number(uid), Number(gid)];
}

// A copy of the folder `site`, in a folder of its own in the temporary
// folder, that every user may read: its folders 0755, its files 0644.
function readableCopy(site) {
    const copy = mkdtempSync(join(tmpdir(), 'host-site-'));
    cpSync(site, copy, { recursive: true, dereference: true, preserveTimestamps: true });
    const open = (folder) => {
        chmodSync(folder, 0o755);
        for (const entry of readdirSync(folder, { withFileTypes: true })) {
            const path = join(folder, entry.name);
            if (entry.isDirectory()) {
                open(path);
            } else {
                chmodSync(path, 0o644);
            }
        }
    };
    open(copy);
    return copy;
}

// A test ended by a signal ends as by process.exit, which stops its
// servers (see startHost).
for (const [signal, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
    process.once(signal, () => process.exit(128 + number));
}

// Debian's file `path`, with each of `changes`, [pattern, replacement],
// made; a pattern that matches nothing is a fault, since then the file is
// not the one that this was written for.
function changed(path, changes) {
    let text = readFileSync(path, 'utf8');
    for (const [pattern, replacement] of changes) {
        if (!pattern.test(text)) {
            throw new Error(`${path} has no line like ${pattern}`);
        }
        text = text.replace(pattern, replacement);
    }
    return text;
}

// A path as the servers' configuration files quote it: a folder of the
// site or of the test may hold spaces and quotes.
const quoted = (path) => `"${path.replace(/[\\"]/g, '\\$&')}"`;

// Each server: the program, the Debian package that brings it, and
// setup(folder, port, site, options), which writes its configuration into `folder`
// and returns the arguments to run it with.
export const SERVERS = {
    nginx: {
        program: '/usr/sbin/nginx',
        package: 'nginx',
        setup(folder, port, site) {
            writeFileSync(join(folder, 'site.conf'), [
                'server {',
                `    listen 127.0.0.1:${port};`,
                `    root ${quoted(site)};`,
                '    index index.html;',
                '}', ''].join('\n'));
            // Where nginx keeps request bodies and the like, which it
            // makes when it starts.
            const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
                .map((what) => `\t${what}_temp_path ${quoted(join(folder, what))};\n`).join('');
            writeFileSync(join(folder, 'nginx.conf'), changed('/etc/nginx/nginx.conf', [
                [/^user .*;$/m, asRoot ? '$&' : ''],
                [/^pid .*;$/m, `pid ${quoted(join(folder, 'nginx.pid'))};`],
                [/^error_log .*;$/m, `error_log ${quoted(join(folder, 'error.log'))};`],
                [/^(\s*)access_log .*;$/m, `$1access_log ${quoted(join(folder, 'access.log'))};\n${temp}`],
                [/^(\s*)include \/etc\/nginx\/sites-enabled\/\*;$/m, `$1include ${quoted(join(folder, 'site.conf'))};`],
            ]));
            return ['-e', join(folder, 'error.log'), '-c', join(folder, 'nginx.conf'), '-g', 'daemon off;'];
        },
    },
    apache: {
        program: '/usr/sbin/apache2',
        package: 'apache2',
        setup(folder, port, site) {
            // Debian's apache2.conf, in short, with its modules as they are
            // enabled, and the site in place of Debian's ports and sites.
            writeFileSync(join(folder, 'apache2.conf'), [
                'ServerRoot "/etc/apache2"',
                `DefaultRuntimeDir ${quoted(folder)}`,
                `PidFile ${quoted(join(folder, 'apache2.pid'))}`,
                `Mutex ${quoted(`file:${folder}`)} default`,
                ...(asRoot ? ['User www-data', 'Group www-data'] : []),
                `ErrorLog ${quoted(join(folder, 'error.log'))}`,
                'LogLevel warn',
                'IncludeOptional mods-enabled/*.load',
                'IncludeOptional mods-enabled/*.conf',
                `Listen 127.0.0.1:${port}`,
                'ServerName 127.0.0.1',
                'AccessFileName .htaccess',
                '<Directory />',
                '    Options FollowSymLinks',
                '    AllowOverride None',
                '    Require all denied',
                '</Directory>',
                `DocumentRoot ${quoted(site)}`,
                `<Directory ${quoted(site)}>`,
                '    Options Indexes FollowSymLinks',
                '    AllowOverride All',
                '    Require all granted',
                '</Directory>',
                '<FilesMatch "^\\.ht">',
                '    Require all denied',
                '</FilesMatch>',
                'LogFormat "%h %l %u %t \\"%r\\" %>s %O" common',
                `CustomLog ${quoted(join(folder, 'access.log'))} common`,
                ''].join('\n'));
            return ['-f', join(folder, 'apache2.conf'), '-DFOREGROUND'];
        },
        environment: (folder) => ({
            APACHE_RUN_DIR: folder, APACHE_LOCK_DIR: folder, APACHE_LOG_DIR: folder,
            APACHE_PID_FILE: join(folder, 'apache2.pid'),
        }),
    },
    lighttpd: {
        program: '/usr/sbin/lighttpd',
        package: 'lighttpd',
        setup(folder, port, site) {
            // lighttpd opens its logs once it runs as www-data.
            if (asRoot) {
                const [uid, gid] = wwwData();
                chmodSync(folder, 0o711);
                for (const file of ['error.log', 'access.log']) {
                    writeFileSync(join(folder, file), '');
                    chownSync(join(folder, file), uid, gid);
                }
            }
            writeFileSync(join(folder, 'lighttpd.conf'), changed('/etc/lighttpd/lighttpd.conf', [
                [/^server\.document-root\s*=.*$/m, `server.document-root = ${quoted(site)}`],
                [/^server\.upload-dirs\s*=.*$/m, `server.upload-dirs = ( ${quoted(folder)} )`],
                [/^server\.errorlog\s*=.*$/m, `server.errorlog = ${quoted(join(folder, 'error.log'))}`],
                [/^server\.pid-file\s*=.*$/m, `server.pid-file = ${quoted(join(folder, 'lighttpd.pid'))}`],
                [/^server\.username\s*=.*$/m, asRoot ? '$&' : ''],
                [/^server\.groupname\s*=.*$/m, asRoot ? '$&' : ''],
                [/^server\.port\s*=.*$/m, `server.port = ${port}\nserver.bind = "127.0.0.1"`],
                // Its IPv6 socket would listen beyond this machine.
                [/^include_shell "\/usr\/share\/lighttpd\/use-ipv6\.pl.*$/m, ''],
                // A log of each request, as the other servers keep, so that
                // a refusal shows with its status.
                [/^server\.modules = \(/m, '$&\n\t"mod_accesslog",'],
            ]) + `accesslog.filename = ${quoted(join(folder, 'access.log'))}\n`);
            return ['-D', '-f', join(folder, 'lighttpd.conf')];
        },
    },
    python: {
        program: '/usr/bin/python3',
        package: 'python3',
        // It runs as the test's own user, who reads the site where it is.
        ownUser: true,
        // With { brotliEncoded: true } it sends each .br file with
        // "Content-Encoding: br" and the type of the name before .br.
        setup(folder, port, site, { brotliEncoded = false } = {}) {
            const script = [
                'import functools, http.server, sys',
                'class Handler(http.server.SimpleHTTPRequestHandler):',
                '    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,',
                "                      '.wasm': 'application/octet-stream'}",
                '    def guess_type(self, path):',
                "        if sys.argv[3] == 'encoded' and path.endswith('.br'):",
                '            return super().guess_type(path[:-3])',
                '        return super().guess_type(path)',
                '    def end_headers(self):',
                "        if sys.argv[3] == 'encoded' and self.path.endswith('.br'):",
                "            self.send_header('Content-Encoding', 'br')",
                '        super().end_headers()',
                'handler = functools.partial(Handler, directory=sys.argv[2])',
                "http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), handler).serve_forever()",
                ''].join('\n');
            writeFileSync(join(folder, 'serve.py'), script);
            return [join(folder, 'serve.py'), String(port), site, brotliEncoded ? 'encoded' : 'plain'];
        },
    },
};

// Whether something accepts connections on 127.0.0.1:`port` now.
const accepts = (port) => new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.on('connect', () => {
        socket.destroy();
        done(true);
    });
    socket.on('error', () => done(false));
});

// The lines of a server's logs that tell of a request refused, as
// '"GET / HTTP/1.1" 403 ...': in its access log, or what it wrote (where
// Python's server logs its requests).
export const refusals = (text) => text.split('\n').filter((line) => /"[A-Z]+ [^"]*" (403|404) /.test(line));

// The last line of the file `path`, or '' where it has none.
const lastLine = (path) => (existsSync(path) ? readFileSync(path, 'utf8').trim().split('\n').pop() : '');

// Fails, naming the server `name` with its answer and its log lines, when
// it does not serve the site's first page at `origin`.
async function servesFirstPage(name, origin, folder, log) {
    const response = await fetch(`${origin}/`).catch((error) => ({ status: error.message }));
    if (response.status === 200) {
        return;
    }
    const said = [...refusals(log()), lastLine(join(folder, 'error.log'))].filter(Boolean);
    throw new Error(`${name} answered ${response.status} for /, not 200: ${said.join('\n') || 'it logged nothing'}`);
}

// Starts the server `name` for the folder `site`, with the server's own
// `options`. Resolves to { origin, log(), refused(), stop() }, log() what
// the server wrote and logged, refused() the lines of it that tell of a
// request refused; rejects when the server is not installed, does not
// start within 15 s, or does not serve the site's first page.
export async function startHost(name, site, options = {}) {
    const server = SERVERS[name];
    if (!existsSync(server.program)) {
        throw new Error(`${server.program} is not installed (Debian package ${server.package})`);
    }
    const folder = mkdtempSync(join(tmpdir(), `host-${name}-`));
    const copy = asRoot && !server.ownUser ? readableCopy(site) : null;
    const port = await freePort();
    const args = server.setup(folder, port, copy ?? site, options);
    const child = spawn(server.program, args, {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...process.env, ...server.environment?.(folder) },
    });
    let output = '';
    child.stdout.on('data', (data) => { output += data; });
    child.stderr.on('data', (data) => { output += data; });
    const ended = new Promise((done) => child.on('exit', done));
    // Stopped, and its folders removed, however the test ends.
    const kill = () => child.kill('SIGTERM');
    const remove = () => [folder, copy].filter(Boolean).forEach((path) => rmSync(path, { recursive: true, force: true }));
    const killed = () => {
        kill();
        remove();
    };
    process.on('exit', killed);
    const log = () => {
        const logs = ['error.log', 'access.log'].filter((file) => existsSync(join(folder, file)))
            .map((file) => `${file}:\n${readFileSync(join(folder, file), 'utf8')}`);
        return [output, ...logs].join('\n');
    };
    const stop = async () => {
        process.off('exit', killed);
        if (child.exitCode === null && child.signalCode === null) {
            kill();
            await ended;
        }
        remove();
    };
    try {
        await accepting(name, child, port, log);
        const origin = `http://127.0.0.1:${port}`;
        await servesFirstPage(name, origin, folder, log);
        return { origin, log, refused: () => refusals(log()), stop };
    } catch (error) {
        await stop();
        throw error;
    }
}

// Waits, up to 15 s, until the server `name`, the process `child`,
// accepts connections on `port`; fails with its log when it ends first
// or does not.
async function accepting(name, child, port, log) {
    const end = Date.now() + 15000;
    while (!(await accepts(port))) {
        if (child.exitCode !== null || Date.now() > end) {
            const why = child.exitCode !== null ? `ended with status ${child.exitCode}` : 'did not start in 15 s';
            throw new Error(`${name} ${why}:\n${log()}`);
        }
        await new Promise((done) => setTimeout(done, 50));
    }
}
