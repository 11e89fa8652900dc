// The title-to-start step and page turns, in the browser and in the window, side by side.
// The browser: the web page (build-web/) served by web/serve.js on a free local port, opened in
// Debian's chromium through playwright-core. The window: the native reader in its SDL window on
// an Xvfb display of its own (bench/window/page_turns.cpp, built as bench_window_turns), on a
// copy of the sample issue. Both get the same keys at the same pace and the same seed: Esc
// (no sound in the browser's sound menu; /NOSON in the window), five times Enter at the title
// screen and Esc back to it, then PgDn through the pages, one warm-up and TURNS timed, a key
// every 900 ms. Each step is timed from the key event to the first changed picture the screen
// took for it (the first response) and to its last one before the screen has been still for
// 150 ms (the page complete, its transition included).
//   node bench/web_pageturn.js [BUILD_WEB_DIR] [TURNS] [NATIVE_BUILD_DIR]
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const top = path.resolve(__dirname, '..');
const playwright = require(path.join(top, 'tests/web/node_modules/playwright-core'));
const dir = path.resolve(process.argv[2] || path.join(top, 'build-web'));
const turns = Number(process.argv[3] || 24);
const native = path.resolve(process.argv[4] || path.join(top, 'build'));
const Seed = 20;

function FreePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

async function Browser() {
  const port = await FreePort();
  const server = spawn(process.execPath, [path.join(top, 'web/serve.js'), dir, '--port=' + port], { stdio: 'ignore' });
  const browser = await playwright.chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
    for (let i = 0; ; ++i) {
      try { await page.goto(`http://127.0.0.1:${port}/?seed=${Seed}`); break; } catch (e) { if (i > 50) throw e; await page.waitForTimeout(100); }
    }
    await page.waitForFunction(() => Module.readerPage && Module.readerPage.audioState() !== 'none', null, { timeout: 30000 });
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
        return { first: (shown.length ? shown[0] : key) - key, last: end - key };
      });
    };
    await step('Escape');
    const starts = [];
    for (let i = 0; i < 5; ++i) {
      if (i > 0) await step('Escape');
      starts.push(await step('Enter'));
    }
    await step('PageDown');
    const times = [];
    for (let i = 0; i < turns; ++i) times.push(await step('PageDown'));
    return { starts, turns: times };
  } finally {
    await browser.close();
    server.kill();
  }
}

// The window's side; null (with the reason) when it cannot run here.
async function Window() {
  const program = path.join(native, 'bench_window_turns');
  if (!fs.existsSync(program)) return { missing: program + ' is not built' };
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pageturn-'));
  fs.cpSync(path.join(native, 'issue'), path.join(scratch, 'issue'), { recursive: true });
  const displayFile = path.join(scratch, 'display');
  const display = fs.openSync(displayFile, 'w');
  let xvfb;
  try {
    xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', display] });
    const failed = new Promise((resolve) => xvfb.on('error', () => resolve(true)));
    for (let i = 0; i < 100 && !fs.readFileSync(displayFile, 'utf8').trim(); ++i)
      if (await Promise.race([failed, new Promise((r) => setTimeout(() => r(false), 50))])) return { missing: 'Xvfb cannot be started' };
    const number = fs.readFileSync(displayFile, 'utf8').trim();
    if (!number) return { missing: 'Xvfb gave no display' };
    const output = await new Promise((resolve, reject) => {
      const run = spawn(program, [String(turns), '--', '--issue=' + path.join(scratch, 'issue'), '--seed=' + Seed, '/NOSON'],
                        { env: { ...process.env, DISPLAY: ':' + number }, stdio: ['ignore', 'pipe', 'inherit'] });
      let text = '';
      run.stdout.on('data', (d) => { text += d; });
      run.on('error', reject);
      run.on('exit', (code) => (code === 0 ? resolve(text) : reject(new Error('bench_window_turns ended with ' + code))));
    });
    const steps = [...output.matchAll(/^step=(\w+) first_ms=([\d.]+) last_ms=([\d.]+)$/gm)]
      .map((m) => ({ kind: m[1], first: Number(m[2]), last: Number(m[3]) }));
    return { starts: steps.filter((s) => s.kind === 'enter'), turns: steps.filter((s) => s.kind === 'turn') };
  } finally {
    if (xvfb) xvfb.kill();
    fs.closeSync(display);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

function Stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * q) - 1)];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

(async () => {
  const browser = await Browser();
  const window = await Window();
  const f = (v) => (v === undefined ? '-' : v.toFixed(1)).padStart(8);
  const row = (name, pick) => {
    const b = Stats(pick(browser)), w = window.missing ? {} : Stats(pick(window));
    console.log(`${name.padEnd(38)}${f(b.median)}${f(b.p95)}${f(b.max)}   ${f(w.median)}${f(w.p95)}${f(w.max)}`);
  };
  console.log(`page turns: ${turns}; title screen to start: 5; ms from the key event`);
  console.log(`${''.padEnd(38)}${'browser'.padStart(24)}   ${'window'.padStart(24)}`);
  console.log(`${''.padEnd(38)}${'median'.padStart(8)}${'p95'.padStart(8)}${'max'.padStart(8)}   ${'median'.padStart(8)}${'p95'.padStart(8)}${'max'.padStart(8)}`);
  row('title to start page, first picture', (s) => s.starts.map((t) => t.first));
  row('title to start page, last picture', (s) => s.starts.map((t) => t.last));
  row('page turn, first picture', (s) => s.turns.map((t) => t.first));
  row('page turn, last picture', (s) => s.turns.map((t) => t.last));
  console.log('browser turns, last picture: ' + browser.turns.map((t) => t.last.toFixed(1)).join(' '));
  if (window.missing) console.log('window: not measured (' + window.missing + ')');
  else console.log('window turns, last picture:  ' + window.turns.map((t) => t.last.toFixed(1)).join(' '));
})().catch((e) => { console.error(e.message); process.exit(1); });
