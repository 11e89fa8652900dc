// Page turns in the browser: serves the web page (build-web/) on a free local port, opens it
// in Debian's chromium through playwright-core, turns pages with PgDn and prints, for each
// turn, the time from the key event to the last picture the canvas took for that page.
//   node bench/web_pageturn.js [BUILD_WEB_DIR] [TURNS]
'use strict';
const path = require('path');
const net = require('net');
const { spawn } = require('child_process');
const top = path.resolve(__dirname, '..');
const playwright = require(path.join(top, 'tests/web/node_modules/playwright-core'));
const dir = path.resolve(process.argv[2] || path.join(top, 'build-web'));
const turns = Number(process.argv[3] || 12);

function FreePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

(async () => {
  const port = await FreePort();
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(port)], { cwd: dir, stdio: 'ignore' });
  const browser = await playwright.chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
    for (let i = 0; ; ++i) {
      try { await page.goto(`http://127.0.0.1:${port}/?seed=20`); break; } catch (e) { if (i > 50) throw e; await page.waitForTimeout(100); }
    }
    await page.waitForFunction(() => Module.readerPage && Module.readerPage.audioState() !== 'none', null, { timeout: 30000 });
    const settle = async () => {
      for (let last = -1; ;) {
        await page.waitForTimeout(250);
        const n = await page.evaluate(() => Module.readerPage.pictures);
        if (n === last) return;
        last = n;
      }
    };
    for (const key of ['Escape', 'Enter', 'PageDown']) { await page.keyboard.press(key); await settle(); }
    const times = [];
    for (let i = 0; i < turns; ++i) {
      await page.keyboard.press('PageDown');
      await settle();
      times.push(await page.evaluate(() => Module.readerPage.lastPicture - Module.readerPage.lastKey));
    }
    const sorted = [...times].sort((a, b) => a - b);
    console.log('key event to the page\'s last picture, ms: ' + times.map((t) => t.toFixed(1)).join(' '));
    console.log(`min ${sorted[0].toFixed(1)}  median ${sorted[sorted.length >> 1].toFixed(1)}  max ${sorted[sorted.length - 1].toFixed(1)}`);
  } finally {
    await browser.close();
    server.kill();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
