// A static server for the web reader (build-web/), for trying it on this machine:
//   node web/serve.js [DIR] [--port=N] [--host=ADDRESS]
// It serves the precompressed .br or .gz file beside a file when the browser takes that
// encoding, as nginx's gzip_static and caddy's precompressed do, with the content types a
// web app needs (application/wasm, application/manifest+json). When the port is taken it
// tries the next ones and prints the address it got.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8', '.wav': 'audio/wav', '.mod': 'audio/x-mod',
};
// The encodings tried, best first, with the suffix of their precompressed files.
const Encodings = [['br', '.br'], ['gzip', '.gz']];

function Usage(message) {
  if (message) console.error('serve.js: ' + message);
  console.error('usage: node web/serve.js [DIR] [--port=N] [--host=ADDRESS]');
  process.exit(2);
}

function ParseArguments(args) {
  const options = { dir: path.resolve(__dirname, '..', 'build-web'), port: 8080, host: '127.0.0.1', tries: 20 };
  for (const a of args) {
    let m;
    if ((m = /^--port=(\d{1,5})$/.exec(a)) && Number(m[1]) > 0 && Number(m[1]) < 65536) options.port = Number(m[1]);
    else if ((m = /^--host=(.+)$/.exec(a))) options.host = m[1];
    else if (a === '-h' || a === '--help') Usage();
    else if (!a.startsWith('--')) options.dir = path.resolve(a);
    else Usage('unknown option ' + a);
  }
  if (!fs.existsSync(path.join(options.dir, 'index.html'))) Usage(options.dir + ' holds no index.html (build it with scripts/build-web.sh)');
  return options;
}

function AcceptedEncodings(header) {
  const accepted = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().split(';');
    const q = params.map((p) => /^\s*q=([\d.]+)/.exec(p)).find(Boolean);
    if (name && (!q || Number(q[1]) > 0)) accepted.add(name.trim().toLowerCase());
  }
  return accepted;
}

function Handle(options, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' });
    response.end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
  } catch (e) {
    response.writeHead(400);
    response.end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(options.dir, path.normalize(name));
  if (!file.startsWith(options.dir + path.sep) || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end('Not found: ' + name + '\n');
    return;
  }
  const headers = {
    'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
    Vary: 'Accept-Encoding',
    // The service worker decides what is fresh; the server always sends the newest build.
    'Cache-Control': 'no-cache',
  };
  let body = file;
  const accepted = AcceptedEncodings(request.headers['accept-encoding']);
  for (const [encoding, suffix] of Encodings) {
    if (accepted.has(encoding) && fs.existsSync(file + suffix)) {
      headers['Content-Encoding'] = encoding;
      body = file + suffix;
      break;
    }
  }
  headers['Content-Length'] = fs.statSync(body).size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') response.end();
  else fs.createReadStream(body).pipe(response);
}

function Listen(options, port, triesLeft) {
  const server = http.createServer((request, response) => Handle(options, request, response));
  server.once('error', (error) => {
    if (error.code === 'EADDRINUSE' && triesLeft > 0) Listen(options, port + 1, triesLeft - 1);
    else {
      console.error(`serve.js: cannot listen on ${options.host}:${port}: ${error.message}`);
      process.exit(1);
    }
  });
  server.listen(port, options.host, () => {
    const shown = options.host.includes(':') ? `[${options.host}]` : options.host;
    console.log(`The reader is at http://${shown}:${port}/ (Ctrl+C stops the server)`);
  });
}

const options = ParseArguments(process.argv.slice(2));
Listen(options, options.port, options.tries);
