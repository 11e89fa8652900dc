// What the browser tests share: playwright-core from tests/web/node_modules and Debian's
// chromium, or CTest's skip (exit 77) when either cannot be had; the site's own server; a check.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const Skip = 77;
const Chromium = '/usr/bin/chromium';

function LoadPlaywright() {
  let playwright;
  try {
    playwright = require(path.join(__dirname, 'node_modules', 'playwright-core'));
  } catch (e) {
    console.log('SKIP: playwright-core is not installed in tests/web/node_modules (scripts/setup.sh installs it with npm)');
    process.exit(Skip);
  }
  if (!fs.existsSync(Chromium)) {
    console.log('SKIP: ' + Chromium + ' is missing (apt-get install chromium)');
    process.exit(Skip);
  }
  return playwright;
}

function Check(condition, what) {
  if (!condition) throw new Error(what);
}

// web/serve.js on a free port for the site in webDir (it moves on from a taken one and says
// where it listens).
function StartServer(webDir) {
  return new Promise((resolve, reject) => {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const server = childProcess.spawn(process.execPath,
      [path.join(__dirname, '..', '..', 'web', 'serve.js'), webDir, '--port=' + port], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (d) => {
      const m = /http:\/\/[^ ]+\//.exec(String(d));
      if (m) resolve({ server, base: m[0] });
    });
    server.on('exit', (code) => reject(new Error('web/serve.js ended with ' + code)));
  });
}

module.exports = { Check, Chromium, LoadPlaywright, StartServer };
