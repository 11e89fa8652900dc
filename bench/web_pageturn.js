// The title-to-start step and page turns in the browser: serves the web page (build-web/) with
// web/serve.js on a free local port, opens it in Debian's chromium through playwright-core,
// leaves the title screen with Enter and turns pages with PgDn, and prints for each the time
// from the key event to the last picture the canvas took for it.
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
  const server = spawn(process.execPath, [path.join(top, 'web/serve.js'), dir, '--port=' + port], { stdio: 'ignore' });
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
    // Every changed picture is timed; a step ends with the last picture before the screen has
    // been still for 150 ms (a blinking cursor a second later is not part of it).
    await page.evaluate(() => {
      window.benchPictures = [];
      const show = Module.readerPage.show;
      Module.readerPage.show = function (pixels, width, height, border, changed) {
        if (changed) window.benchPictures.push(performance.now());
        return show.apply(this, arguments);
      };
    });
    const step = async (key) => {
      await page.evaluate(() => { window.benchPictures = []; });
      await page.keyboard.press(key);
      await page.waitForTimeout(900);
      return page.evaluate(() => {
        const key = Module.readerPage.lastKey, shown = window.benchPictures.filter((t) => t >= key);
        let end = shown.length ? shown[0] : key;
        for (const t of shown) if (t - end < 150) end = t;
        return end - key;
      });
    };
    await step('Escape');
    const starts = [];
    for (let i = 0; i < 5; ++i) {
      // Back to the title screen (Esc) and into the issue again.
      if (i > 0) await step('Escape');
      starts.push(await step('Enter'));
    }
    const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
    console.log('title screen to the start page, ms: ' + starts.map((t) => t.toFixed(1)).join(' ') + `  median ${median(starts).toFixed(1)}`);
    await step('PageDown');
    const times = [];
    for (let i = 0; i < turns; ++i) times.push(await step('PageDown'));
    const sorted = [...times].sort((a, b) => a - b);
    console.log('key event to the page\'s last picture, ms: ' + times.map((t) => t.toFixed(1)).join(' '));
    console.log(`min ${sorted[0].toFixed(1)}  median ${sorted[sorted.length >> 1].toFixed(1)}  95th percentile ${sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))].toFixed(1)}  max ${sorted[sorted.length - 1].toFixed(1)}`);
  } finally {
    await browser.close();
    server.kill();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
