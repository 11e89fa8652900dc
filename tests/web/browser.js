// What the browser tests share: playwright-core from tests/web/node_modules and Debian's
// chromium, or CTest's skip (exit 77) when either cannot be had.
'use strict';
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

module.exports = { Chromium, LoadPlaywright };
