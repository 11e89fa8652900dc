// Finishes the web reader's site after emscripten's build: the app manifest and icons, the
// service worker with this build's file list and version, and the precompressed .br and .gz
// copies that a server sends to browsers that take them.
//   node web/finish-site.js BUILD_WEB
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
