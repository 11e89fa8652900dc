// The web reader on a phone: Chromium through Playwright with a phone-sized touch screen,
// the site served by web/serve.js as a web server would (precompressed). Taps and swipes turn
// pages and the address follows (#page=N); a swipe never leaves the page; a page's address
// opens that page; Back and Forward go through the pages read; the go-to-page and search
// dialogs work by touch and the on-screen keyboard alone; every key button is at least
// 44 x 44 CSS pixels; the first visit transfers at most 450 kB; a second visit with the
// network off shows the start page from the service worker's copy.
//
//   node mobile_test.js BUILD_WEB
// Exit code 77 (CTest's skip) only when playwright-core or chromium cannot be had.
'use strict';
const fs = require('fs');
const path = require('path');

const { Check, Chromium, LoadPlaywright, StartServer } = require('./browser');
const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build-web'));
const FirstVisitLimit = 450000;
const Phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

const playwright = LoadPlaywright();



const State = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._WebReaderState())));
const Shown = (page) => page.evaluate(() => Module._WebPageOnScreen());

async function WaitForPage(page, n, what) {
  try {
    await page.waitForFunction((p) => Module._WebPageOnScreen && Module._WebPageOnScreen() === p && location.hash.includes('page=' + p),
      n, { timeout: 15000 });
  } catch (e) {
    const shot = path.join(webDir, 'phone-failed.png');
    await page.screenshot({ path: shot });
    throw new Error(`${what}: page ${n} never came (on screen ${await Shown(page)}, address ${await page.evaluate(() => location.hash)}; ${shot})`);
  }
}

// The canvas's box, and a point in it as fractions of its width and height.
async function At(page, fx, fy) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + fx * box.width, y: box.y + fy * box.height };
}

async function Swipe(page, client, fromX, toX, fy) {
  const a = await At(page, fromX, fy), b = await At(page, toX, fy);
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: a.x, y: a.y }] });
  for (let i = 1; i <= 6; ++i)
    await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: a.x + (b.x - a.x) * i / 6, y: a.y }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function Tap(page, fx, fy) {
  const p = await At(page, fx, fy);
  await page.touchscreen.tap(p.x, p.y);
}

// The sound menu comes first: a tap on the page's prompt if the browser holds the audio, then
// Esc (no music) from the key buttons.
async function PastSoundMenu(page) {
  await page.waitForFunction(() => Module.readerPage && Module.readerPage.audioState() !== 'none', null, { timeout: 30000 });
  if (await page.evaluate(() => Module.readerPage.audioState() === 'suspended')) await page.locator('#sound').tap();
  await page.waitForTimeout(300);
  await Key(page, 'Esc');
}

// The title screen waits for a key, and a tap anywhere on it is one.
async function TapTitle(page) {
  await page.waitForFunction(() => Module._WebTapMeaning(320, 100) === 2, null, { timeout: 15000 });
  await Tap(page, 0.5, 0.5);
}

// A key button: the first row, or the "Más" panel opened for it.
async function Key(page, key) {
  const button = page.locator(`button[data-key="${key}"]`).first();
  if (!(await button.isVisible())) await page.locator('button[data-key="more"]').tap();
  await button.tap();
}

async function Run(base) {
  const browser = await playwright.chromium.launch({
    executablePath: Chromium,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const context = await browser.newContext(Phone);
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => { if (e.message !== 'ExitStatus') problems.push(e.message); });

    // The first visit: what the page itself fetches, as sent (compressed), until the start page.
    let transferred = 0;
    const pending = [];
    page.on('requestfinished', (r) => pending.push(r.sizes().then((s) => { transferred += s.responseBodySize + s.responseHeadersSize; })));
    await page.goto(base);
    await PastSoundMenu(page);
    await TapTitle(page);
    await WaitForPage(page, -1, 'a tap on the title screen');
    await Promise.all(pending);
    console.log(`first visit: ${transferred} bytes until the start page`);
    Check(transferred <= FirstVisitLimit, `the first visit transferred ${transferred} bytes, more than ${FirstVisitLimit}`);

    // Taps on the thirds and swipes turn pages; the address follows.
    const client = await context.newCDPSession(page);
    await Tap(page, 0.85, 0.5);
    await WaitForPage(page, 0, 'a tap on the right third');
    await Swipe(page, client, 0.8, 0.2, 0.6);
    await WaitForPage(page, 1, 'a swipe to the left');
    await Swipe(page, client, 0.8, 0.2, 0.6);
    await WaitForPage(page, 2, 'a second swipe to the left');
    await Swipe(page, client, 0.7, 0.1, 0.5);
    await WaitForPage(page, 3, 'a third swipe to the left');
    await Tap(page, 0.1, 0.5);
    await WaitForPage(page, 2, 'a tap on the left third');
    await Swipe(page, client, 0.2, 0.8, 0.6);
    await WaitForPage(page, 1, 'a swipe to the right');
    Check(new URL(page.url()).pathname === '/', 'a swipe left the reader for ' + page.url());

    // Back and Forward through the pages read: ... 3, 2, 1; Back to 2 and 3, Forward to 2.
    await page.goBack();
    await WaitForPage(page, 2, 'Back');
    await page.goBack();
    await WaitForPage(page, 3, 'Back again');
    await page.goForward();
    await WaitForPage(page, 2, 'Forward');

    // Go to page 12 by touch: the go-to key, the phone's keyboard, Enter from the buttons.
    await Key(page, 'P');
    await page.waitForTimeout(200);
    await Key(page, 'keyboard');
    await page.keyboard.insertText('12');
    await Key(page, 'Enter');
    await WaitForPage(page, 12, 'the go-to-page box');

    // Search by touch: F2's key, a word typed on the phone's keyboard, Enter.
    await Key(page, 'F2');
    await page.waitForTimeout(200);
    await Key(page, 'keyboard');
    await page.keyboard.insertText('altavoz');
    await Key(page, 'Enter');
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._WebReaderState())).SearchHitLength > 0, null, { timeout: 15000 });
    const hit = await State(page);
    Check(hit.SearchHitLength === 'altavoz'.length, 'the search marked ' + hit.SearchHitLength + ' characters');

    // Every key button is large enough for a finger.
    await page.locator('#more').evaluate((e) => { e.hidden = false; });
    for (const b of await page.locator('#keys button, #more button').all()) {
      const box = await b.boundingBox();
      Check(box && box.width >= 44 && box.height >= 44, `the button ${await b.getAttribute('aria-label')} is ${box && box.width} x ${box && box.height}`);
      Check(await b.getAttribute('aria-label'), 'a button has no aria-label');
    }
    await page.screenshot({ path: path.join(webDir, 'phone-portrait.png') });

    // A page's address opens it once the sound is chosen, without the title screen.
    const deep = await context.newPage();
    await deep.goto(base + '#page=7');
    await PastSoundMenu(deep);
    await WaitForPage(deep, 7, 'the address #page=7');
    await deep.close();

    // A word of a page selected with the mouse in the text layer and copied reaches the
    // clipboard; the browser's find-in-page finds it.
    const desk = await browser.newContext({ viewport: { width: 960, height: 720 } });
    await desk.grantPermissions(['clipboard-read', 'clipboard-write']);
    const reading = await desk.newPage();
    await reading.goto(base + '#page=13');
    await reading.waitForFunction(() => Module.readerPage && Module.readerPage.audioState() !== 'none', null, { timeout: 30000 });
    await reading.waitForTimeout(300);
    await reading.keyboard.press('Escape');
    await WaitForPage(reading, 13, 'the address #page=13 on a desktop');
    const word = reading.locator('#words span', { hasText: /^altavoz,?$/ }).first();
    await word.waitFor({ timeout: 15000 });
    const w = await word.boundingBox();
    await reading.mouse.move(w.x + 1, w.y + w.height / 2);
    await reading.mouse.down();
    await reading.mouse.move(w.x + w.width - 1, w.y + w.height / 2, { steps: 5 });
    await reading.mouse.up();
    await reading.keyboard.press('Control+C');
    const copied = await reading.evaluate(() => navigator.clipboard.readText());
    Check(copied.includes('altavoz'), `the clipboard holds "${copied}" after the word was selected and copied`);
    Check(await reading.evaluate(() => { window.getSelection().removeAllRanges(); return window.find('altavoz'); }),
          'find-in-page does not find a word of the page');
    await reading.screenshot({ path: path.join(webDir, 'desktop-selected.png') });
    await desk.close();

    // Offline: the service worker's copy serves the second visit.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.goto(base);
    await PastSoundMenu(page);
    await TapTitle(page);
    await WaitForPage(page, -1, 'the start page offline');
    if (problems.length) throw new Error('errors in the page: ' + problems.join('; '));
  } finally {
    await browser.close();
  }
}

(async () => {
  let server;
  try {
    ({ server } = await StartServer(webDir).then(async (s) => { await Run(s.base); return s; }));
    console.log('the reader works on a phone');
  } catch (e) {
    console.error('FAILED: ' + (e && e.message ? e.message : e));
    process.exitCode = 1;
  } finally {
    if (server) server.kill();
  }
})();
