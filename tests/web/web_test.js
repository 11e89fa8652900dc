// The reader in a browser page, seen as a person sees it: headless Chromium through
// Playwright loads build-web/ from a local server, presses keys and clicks, and every screen
// it waits for is compared pixel for pixel with the headless reader's screenshot of the same
// moment (both draw the same framebuffer): the title, page 1 after PgDn, a page reached by a
// mouse click on a link. A note written before a reload is still there after it; F12
// downloads the screen as a PNG.
//
//   node web_test.js BUILD_WEB NATIVE_BUILD
// Exit code 77 (CTest's skip) only when playwright-core or chromium cannot be had.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const { Chromium, LoadPlaywright } = require('./browser');
const [webDir, nativeBuild] = process.argv.slice(2).map((p) => path.resolve(p));

const playwright = LoadPlaywright();

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reader-web-'));

// ---- The headless reader's screenshots ----------------------------------------------

const Seed = 20;   // the headless runs' own seed: the random colours are the same
const Link = { x: 70, y: 91, page: 4 };   // the number of the index's row "La música en el ordenador"
const NoteText = 'Nota escrita en la web';
const TextFile = 'paginas.txt';
// Two runs on one copy of the issue: the note written in the first is read in the second.
const FirstRun = `key h
wait 0.5
shot title.png
key Enter
wait 0.1
shot start.png
key PgDn
wait 0.1
shot index.png
key PgDn
wait 0.1
shot page1.png
key F5
wait 0.2
shot editor-empty.png
text ${NoteText}
wait 0.1
shot editor.png
key F5
wait 0.2
shot sign.png
key U
wait 0.1
shot index-again.png
click ${Link.x} ${Link.y}
wait 0.1
shot link.png
state link.json
key F1
wait 0.1
shot print-1.png
key i
wait 0.1
shot print-2.png
key 2
wait 0.1
shot print-3.png
key Enter
wait 0.1
shot print-4.png
key 3
wait 0.1
shot print-5.png
key Enter
wait 0.1
shot print-6.png
key i
wait 0.5
shot printed.png
key F1
wait 0.1
shot file-1.png
key d
wait 0.1
shot file-2.png
key 4
wait 0.1
shot file-3.png
key Enter
wait 0.1
shot file-4.png
key 4
wait 0.1
shot file-5.png
key Enter
wait 0.1
shot file-6.png
text ${TextFile}
wait 0.1
shot file-7.png
key Enter
wait 0.5
shot file-written.png
`;
const SecondRun = `key h
wait 0.5
key Enter
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
shot sign-again.png
key F5
wait 0.2
shot note.png
key Esc
wait 0.2
shot note-closed.png
key 4
wait 0.1
shot page-number.png
key Enter
wait 0.1
shot page4.png
key S
wait 0.1
shot bookmarked.png
key Esc
wait 0.5
shot title-again.png
key Esc
wait 0.5
`;
// The bookmark is one of the settings, which the reader writes when it ends.
const ThirdRun = `key h
wait 0.5
key Enter
wait 0.1
shot start-again.png
key PgDn
wait 0.1
shot index-third.png
key V
wait 0.1
shot bookmark.png
state bookmark.json
`;

function HeadlessShots() {
  const issue = path.join(work, 'issue');
  fs.cpSync(path.join(nativeBuild, 'issue'), issue, { recursive: true });
  // The first and third runs stop waiting for input (125); the second ends the reader (0).
  for (const [name, text, end] of [['first.txt', FirstRun, 125], ['second.txt', SecondRun, 0], ['third.txt', ThirdRun, 125]]) {
    fs.writeFileSync(path.join(work, name), text);
    const run = childProcess.spawnSync(path.join(nativeBuild, 'reader'),
      ['--headless', '--seed=' + Seed, '--issue=' + issue, '--script=' + name], { cwd: work, encoding: 'utf8' });
    if (run.status !== end) throw new Error(`the headless reader ended ${name} with ${run.status}: ${run.stderr}`);
  }
  const page = (name) => JSON.parse(fs.readFileSync(path.join(work, name), 'utf8')).CurrentPage;
  if (page('link.json') !== Link.page) throw new Error(`the headless click on the link led to page ${page('link.json')}, not ${Link.page}`);
  if (page('bookmark.json') !== 4) throw new Error(`the headless bookmark led to page ${page('bookmark.json')}`);
}

// ---- A static server for build-web/ and the screenshots -------------------------------

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };

function Serve() {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(request.url.split('?')[0]);
    const file = url.startsWith('/ref/') ? path.join(work, path.basename(url))
                                         : path.join(webDir, url === '/' ? 'index.html' : path.basename(url));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- In the page ------------------------------------------------------------------------

// How many pixels of the canvas differ from the picture at url (rows from top to bottom only)
// and the rectangle around them; differ is -1 when the sizes differ.
function CountDifferences([url, bottom]) {
  return (async () => {
    window.testPictures = window.testPictures || {};
    let ref = window.testPictures[url];
    if (!ref) {
      const image = new Image();
      image.src = url;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      ref = window.testPictures[url] = context.getImageData(0, 0, image.width, image.height);
    }
    const screen = document.getElementById('screen');
    if (screen.width !== ref.width || screen.height !== ref.height) return { differ: -1 };
    const rows = bottom || ref.height;
    const shown = screen.getContext('2d').getImageData(0, 0, ref.width, rows).data;
    const box = { left: ref.width, top: rows, right: -1, bottom: -1 };
    let differ = 0;
    for (let i = 0; i < ref.width * rows * 4; i += 4) {
      if (shown[i] === ref.data[i] && shown[i + 1] === ref.data[i + 1] && shown[i + 2] === ref.data[i + 2]) continue;
      ++differ;
      const x = (i / 4) % ref.width, y = Math.floor(i / 4 / ref.width);
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
    return { differ: differ, box: box };
  })();
}

async function WaitForPicture(page, name, bottom) {
  const deadline = Date.now() + 30000;
  let result;
  for (;;) {
    result = await page.evaluate(CountDifferences, ['/ref/' + name, bottom || 0]);
    if (result.differ === 0) return;
    if (Date.now() > deadline) break;
    await page.waitForTimeout(50);
  }
  const shown = path.join(work, 'browser-' + name);
  const data = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  fs.writeFileSync(shown, Buffer.from(data.split(',')[1], 'base64'));
  const b = result.box;
  throw new Error(`the canvas never showed ${name}: `
                  + (result.differ < 0 ? 'another size' : `${result.differ} pixels differ in x ${b.left}..${b.right}, y ${b.top}..${b.bottom}`)
                  + ` (the canvas is in ${shown})`);
}

async function Press(page, key, expected, bottom) {
  await page.keyboard.press(key);
  await WaitForPicture(page, expected, bottom);
}

// Browsers start audio only after a gesture: while the audio is held, the page asks for a
// click, and then the stream runs. (Chromium under Playwright counts the page as activated
// already, and the audio may start without the click.)
async function StartSound(page) {
  await page.waitForFunction(() => Module.readerPage && Module.readerPage.audioState() !== 'none', null, { timeout: 30000 });
  if (await page.evaluate(() => Module.readerPage.audioState() === 'suspended')) {
    await page.waitForSelector('#sound:not([hidden])');
    await page.click('#sound');
  }
  await page.waitForFunction(() => Module.readerPage.audioState() === 'running');
  await page.waitForSelector('#sound', { state: 'hidden' });
}

async function ClickFramebuffer(page, x, y) {
  const box = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const r = screen.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, w: screen.width, h: screen.height };
  });
  await page.mouse.click(box.left + (x + 0.5) * box.width / box.w, box.top + (y + 0.5) * box.height / box.h);
}

async function BrowserSteps(base) {
  const browser = await playwright.chromium.launch({
    executablePath: Chromium,
    // Chromium then holds audio until a gesture, as browsers do for a page that a person opens.
    args: ['--autoplay-policy=user-gesture-required', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 720 }, acceptDownloads: true });
    const page = await context.newPage();
    const problems = [];
    // The end of the program throws emscripten's ExitStatus to unwind its stack.
    page.on('pageerror', (e) => { if (e.message !== 'ExitStatus') problems.push(e.message); });
    page.on('console', (m) => { if (m.type() === 'error') console.log('page: ' + m.text()); });
    await page.goto(base);
    await StartSound(page);
    await Press(page, 'h', 'title.png');
    await page.waitForFunction(() => Module.readerPage.loudest > 1000);   // the title music is heard
    await Press(page, 'Enter', 'start.png');
    await Press(page, 'PageDown', 'index.png');
    await Press(page, 'PageDown', 'page1.png');
    const turn = await page.evaluate(() => Module.readerPage.lastPicture - Module.readerPage.lastKey);
    console.log(`page turn: the picture of page 1 was drawn ${turn.toFixed(1)} ms after the key event`);

    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F12')]);
    if (!/^screenshot-\d{3}\.png$/.test(download.suggestedFilename()))
      throw new Error('F12 downloaded ' + download.suggestedFilename());
    const png = fs.readFileSync(await download.path());
    const shot = await page.evaluate(CountDifferences, ['data:image/png;base64,' + png.toString('base64'), 0]);
    if (shot.differ !== 0) throw new Error(`the downloaded screenshot differs from the canvas (${shot.differ})`);

    await Press(page, 'F5', 'editor-empty.png', 290);   // the line below shows the free disk space
    await page.keyboard.type(NoteText);
    await WaitForPicture(page, 'editor.png', 290);
    await Press(page, 'F5', 'sign.png');
    await Press(page, 'u', 'index-again.png');
    await ClickFramebuffer(page, Link.x, Link.y);
    await WaitForPicture(page, 'link.png');

    // Pages 2 to 3 to the printer: the page offers what the printer got as a download, the
    // same bytes as the headless reader's PRN.txt.
    // (A key typed while the dialog draws cuts its drawing short: each waits for its screen.)
    const keys = ['F1', 'i', '2', 'Enter', '3', 'Enter'];
    for (let i = 0; i < keys.length; ++i) await Press(page, keys[i], `print-${i + 1}.png`);
    const [printout] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('i')]);
    await WaitForPicture(page, 'printed.png');
    if (printout.suggestedFilename() !== 'PRN.txt') throw new Error('printing downloaded ' + printout.suggestedFilename());
    if (!fs.readFileSync(await printout.path()).equals(fs.readFileSync(path.join(work, 'issue', 'PRN.txt'))))
      throw new Error('the printout differs from the headless reader\'s PRN.txt');

    // Page 4 to a text file: offered as a download too, the same bytes as the headless file.
    const fileKeys = ['F1', 'd', '4', 'Enter', '4', 'Enter'];
    for (let i = 0; i < fileKeys.length; ++i) await Press(page, fileKeys[i], `file-${i + 1}.png`);
    await page.keyboard.type(TextFile);
    await WaitForPicture(page, 'file-7.png');
    const [textFile] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    await WaitForPicture(page, 'file-written.png');
    if (textFile.suggestedFilename() !== TextFile) throw new Error('printing to a file downloaded ' + textFile.suggestedFilename());
    if (!fs.readFileSync(await textFile.path()).equals(fs.readFileSync(path.join(work, 'issue', TextFile))))
      throw new Error('the downloaded text file differs from the headless reader\'s ' + TextFile);

    // The note reaches IndexedDB before the reload; the reload is a new start of the reader.
    await page.waitForFunction(() => !Module.readerPage.saving(), null, { timeout: 30000 });
    // A new start of the reader at the plain address: #page=N would open that page at once.
    await page.goto(base);
    await StartSound(page);
    await Press(page, 'h', 'title.png');
    await Press(page, 'Enter', 'start.png');
    await Press(page, 'PageDown', 'index.png');
    await Press(page, 'PageDown', 'sign-again.png');
    await Press(page, 'F5', 'note.png', 290);

    // A bookmark on page 4, and the reader left from the title screen: the settings it writes
    // then are read by the next start.
    for (const [key, shot] of [['Escape', 'note-closed.png'], ['4', 'page-number.png'], ['Enter', 'page4.png'],
                               ['s', 'bookmarked.png'], ['Escape', 'title-again.png']])
      await Press(page, key, shot);
    // What the reader writes on leaving (settings, notes, the page left) is its own: no download.
    const offered = [];
    page.on('download', (d) => offered.push(d.suggestedFilename()));
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
    await page.waitForFunction(() => !Module.readerPage.saving(), null, { timeout: 30000 });
    await page.waitForTimeout(300);
    if (offered.length) throw new Error('leaving the reader offered downloads of ' + offered.join(', '));
    // A new start of the reader at the plain address: #page=N would open that page at once.
    await page.goto(base);
    await StartSound(page);
    await Press(page, 'h', 'title.png');
    await Press(page, 'Enter', 'start-again.png');
    await Press(page, 'PageDown', 'index-third.png');
    await Press(page, 'v', 'bookmark.png');
    if (problems.length) throw new Error('errors in the page: ' + problems.join('; '));
  } finally {
    await browser.close();
  }
}

(async () => {
  let server;
  try {
    HeadlessShots();
    server = await Serve();
    await BrowserSteps(`http://127.0.0.1:${server.address().port}/?seed=${Seed}`);
    fs.rmSync(work, { recursive: true, force: true });
    console.log('the reader works in the browser');
  } catch (e) {
    console.error('FAILED: ' + (e && e.message ? e.message : e));
    console.error('files of this run: ' + work);
    process.exitCode = 1;
  } finally {
    if (server) server.close();
  }
})();
