// Finishes the web reader's site after emscripten's build: the app manifest and icons, the
// service worker with this build's file list and version, and the precompressed .br and .gz
// copies that a server sends to browsers that take them.
// The second sample issue, when the native build made it, goes beside them in issue21/: the
// page fetches it only when it is opened, so the first visit does not carry it.
//   node web/finish-site.js BUILD_WEB [NATIVE_BUILD]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const out = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web'));
const here = __dirname;
for (const name of ['manifest.webmanifest', 'icon-192.png', 'icon-512.png'])
  fs.copyFileSync(path.join(here, name), path.join(out, name));

// What the page needs to run: the service worker keeps exactly these.
const Files = ['index.html', 'reader.js', 'reader.wasm', 'reader.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

// The second sample: its files (not those a run of the reader may have left beside them), each
// content once; issue21/files.json maps each name the issue has to the file that holds it.
const second = process.argv[3] ? path.join(path.resolve(process.argv[3]), 'issue21') : '';
const secondOut = path.join(out, 'issue21');
fs.rmSync(secondOut, { recursive: true, force: true });
if (second && fs.existsSync(path.join(second, '20.cpz'))) {
  fs.mkdirSync(secondOut);
  const names = {}, stored = new Map();
  const own = /^([^/]*\.cfg|n[^/]*\.idx|n[^/]*-[0-9]+\.txt|[^/]*\.pag|[^/]*\.[$][$][$]|PRN\.txt|LPT[1-3]\.txt|screenshot-[0-9]+\.png)$/i;
  for (const name of fs.readdirSync(second).sort()) {
    if (own.test(name) || !fs.statSync(path.join(second, name)).isFile()) continue;
    const data = fs.readFileSync(path.join(second, name));
    const key = crypto.createHash('sha256').update(data).digest('hex');
    if (!stored.has(key)) {
      stored.set(key, name);
      fs.writeFileSync(path.join(secondOut, name), data);
      Files.push('issue21/' + name);
    }
    names[name] = stored.get(key);
  }
  fs.writeFileSync(path.join(secondOut, 'files.json'), JSON.stringify(names));
  Files.push('issue21/files.json');
}
const hash = crypto.createHash('sha256');
for (const name of Files) {
  hash.update(name + '\0');
  hash.update(fs.readFileSync(path.join(out, name)));
}
const build = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replace("'@BUILD@'", JSON.stringify(build))
  .replace("'@FILES@'", JSON.stringify(JSON.stringify(['./', ...Files])));
fs.writeFileSync(path.join(out, 'sw.js'), worker);

// Pictures are compressed already; everything else is sent compressed.
let plain = 0, brotli = 0;
for (const name of [...Files, 'sw.js']) {
  if (name.endsWith('.png')) continue;
  const file = path.join(out, name);
  const data = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(data, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  });
  fs.writeFileSync(file + '.br', br);
  fs.writeFileSync(file + '.gz', zlib.gzipSync(data, { level: 9 }));
  plain += data.length;
  brotli += br.length;
}
console.log(`web site: build ${build}, ${plain} bytes, ${brotli} with brotli`);
