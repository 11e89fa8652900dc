// The user's own issues in the web reader: Chromium through Playwright, the site served by
// web/serve.js. The sample issue's archive and music opened from the file button are kept in
// the browser: listed, still there after a reload, on the reader's shelf beside the sample,
// read from it (the address then names it, "?issue=N"); files that are no readable issue get
// the reason in Spanish and nothing is kept (no list entry, no database); an issue's folder
// from the folder button and an archive dropped on the page are kept too; an issue read from
// the panel is the reader's only one; removing one takes it and its files away, and removing
// the one read brings back the sample with the shelf. Phone screenshots of the panel (portrait and landscape) are written
// into the web build.
//
//   node library_test.js BUILD_WEB NATIVE_BUILD
// Exit code 77 (CTest's skip) only when playwright-core or chromium cannot be had.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const { Check, Chromium, LoadPlaywright, StartServer } = require('./browser');
const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build-web'));
const issueDir = path.join(path.resolve(process.argv[3] || path.join(__dirname, '..', '..', 'build')), 'issue');
const playwright = LoadPlaywright();



// The sample issue's own files (what the native build made), as a user would have them.
function SampleFiles() {
  return fs.readdirSync(issueDir).filter((n) => /^(20\.cpz|[^.]+\.mod)$/i.test(n)).sort().map((n) => path.join(issueDir, n));
}

// The reader has started and waits in its sound menu.
async function Started(page) {
  await page.waitForFunction(() => Module.readerPage && Module.readerPage.audioState() !== 'none', null, { timeout: 30000 });
}

// The stored issues' numbers in the panel's list (the two samples come first).
const Listed = (page) => page.locator('#library-list li').evaluateAll((items) => items.map((i) => i.dataset.id).filter((id) => /^\d+$/.test(id)));
const ReaderState = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._WebReaderState())));
const OwnDatabases = (page) => page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name).filter((n) => n.startsWith('/own/')).sort());
const Message = (page) => page.locator('#library-message').innerText();
const Counter = (page, name) => page.evaluate((n) => Module.readerLibrary[n], name);

async function WaitForCount(page, name, count, what) {
  try {
    await page.waitForFunction(([n, c]) => Module.readerLibrary[n] === c, [name, count], { timeout: 20000 });
  } catch (e) {
    throw new Error(`${what}: ${name} stays ${await Counter(page, name)}, not ${count} (message: ${await Message(page)})`);
  }
}

async function OpenPanel(page) {
  // The sound prompt, where the browser holds the audio back, covers the page until a click.
  if (await page.locator('#sound').isVisible()) await page.locator('#sound').click();
  await page.locator('#library-button').click();
  await page.locator('#library').waitFor({ state: 'visible' });
}

// Files that are not a readable issue: the reason, and nothing kept.
async function Refused(page, files, reason, what) {
  const before = await Counter(page, 'refused');
  const listed = await Listed(page), databases = await OwnDatabases(page);
  await page.locator('#library-files').setInputFiles(files);
  await WaitForCount(page, 'refused', before + 1, what);
  const message = await Message(page);
  Check(reason.test(message), `${what}: the message is "${message}", not ${reason}`);
  await page.waitForTimeout(200);
  Check(JSON.stringify(await Listed(page)) === JSON.stringify(listed), `${what}: the list changed to ${await Listed(page)}`);
  Check(JSON.stringify(await OwnDatabases(page)) === JSON.stringify(databases), `${what}: databases ${await OwnDatabases(page)}`);
}

async function Run(base) {
  const browser = await playwright.chromium.launch({
    executablePath: Chromium,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'library-test-'));
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => { if (e.message !== 'ExitStatus') problems.push(e.message); });
    page.on('dialog', (d) => d.accept());
    await page.goto(base);
    await Started(page);

    // The sample's archive and music from the file button: kept and listed after the sample.
    await OpenPanel(page);
    await page.waitForFunction(() => document.querySelectorAll('#library-list li').length === 2);
    Check(JSON.stringify(await page.locator('#library-list li').evaluateAll((l) => l.map((i) => i.dataset.id))) === '["sample","sample21"]',
          'a fresh browser lists ' + await page.locator('#library-list').innerText());
    await page.locator('#library-files').setInputFiles(SampleFiles());
    await WaitForCount(page, 'stored', 1, 'the sample archive with its music');
    Check(/se ha guardado/.test(await Message(page)), 'after storing, the message is ' + await Message(page));
    const [first] = await Listed(page);
    Check(first && JSON.stringify(await OwnDatabases(page)) === JSON.stringify(['/own/' + first]), 'databases ' + await OwnDatabases(page));
    const entry = await page.locator(`#library-list li[data-id="${first}"]`).innerText();
    Check(/20\.cpz/.test(entry) && /código 20/.test(entry), 'the entry reads ' + entry);

    // Files that are no readable issue: the reason, in Spanish, and nothing kept.
    await Refused(page, [{ name: 'corto.cpz', mimeType: 'application/octet-stream', buffer: Buffer.alloc(1500, 7) }],
                  /«corto\.cpz» tiene solo 1500 bytes/, 'a short file');
    await Refused(page, [{ name: 'foto.jpg', mimeType: 'image/jpeg', buffer: Buffer.alloc(5000, 0xFF) }],
                  /«foto\.jpg» no es un número de la revista/, 'a picture');
    const archive = fs.readFileSync(path.join(issueDir, '20.cpz'));
    await Refused(page, [{ name: '20.cpz', mimeType: 'application/octet-stream', buffer: archive.subarray(0, 30000) }, ],
                  /no es un número de la revista|está dañado/, 'an archive cut short');
    await Refused(page, [{ name: 'a.cpz', mimeType: 'application/octet-stream', buffer: archive },
                         { name: 'b.cpz', mimeType: 'application/octet-stream', buffer: archive }],
                  /varios archivos \.cpz/, 'two archives');

    // After a reload the stored issue is still listed, and the reader shows its shelf of the
    // sample and the stored issue; the stored one opens from the shelf and the address names it.
    await page.reload();
    await Started(page);
    await page.waitForFunction(() => (JSON.parse(Module.UTF8ToString(Module._WebReaderState())).Shelf || []).length === 2, null, { timeout: 15000 });
    await OpenPanel(page);
    await page.waitForFunction((id) => [...document.querySelectorAll('#library-list li')].some((i) => i.dataset.id === id), first);
    await page.locator('#library-close').click();
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._WebReaderState())).ShelfChoice === 1, null, { timeout: 15000 });
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');   // its sound menu: no music
    await page.waitForFunction(() => Module._WebTapMeaning(320, 100) === 2, null, { timeout: 15000 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module._WebPageOnScreen() === -1, null, { timeout: 15000 });
    await page.waitForURL((u) => u.searchParams.get('issue') === first && u.hash === '#page=-1');
    Check(await page.evaluate(() => Module.readerPage.shownIssueDir()) === '/own/' + first,
          'the shelf opened ' + await page.evaluate(() => Module.readerPage.shownIssueDir()));
    const words = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._WebPageText())).Words.length);
    Check(words > 10, 'the stored issue\'s start page shows ' + words + ' words');

    // The issue's folder from the folder button, and an archive dropped on the page.
    const folder = path.join(scratch, 'Mi revista');
    fs.mkdirSync(path.join(folder, 'otra'), { recursive: true });
    for (const f of SampleFiles()) fs.copyFileSync(f, path.join(folder, path.basename(f)));
    fs.writeFileSync(path.join(folder, 'otra', 'nada.txt'), 'no es del número');
    await OpenPanel(page);
    await page.locator('#library-folder-input').setInputFiles(folder);
    await WaitForCount(page, 'stored', 1, 'the issue\'s folder');
    await page.evaluate(async (bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], '20.cpz'));
      for (const type of ['dragenter', 'dragover', 'drop'])
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, archive.toString('base64'));
    await WaitForCount(page, 'stored', 2, 'an archive dropped on the page');
    const all = await Listed(page);
    Check(all.length === 3 && all[0] === first, 'after the folder and the drop the list is ' + all);
    const folderEntry = await page.locator(`#library-list li[data-id="${all[1]}"]`).innerText();
    Check(/Mi revista/.test(folderEntry), 'the folder\'s entry reads ' + folderEntry);
    Check((await OwnDatabases(page)).length === 3, 'databases ' + await OwnDatabases(page));
    await page.screenshot({ path: path.join(webDir, 'library-desktop.png') });

    // Removing one that is not read: gone from the list and from the browser's storage.
    await page.locator(`#library-list li[data-id="${all[2]}"] .remove`).click();
    await page.waitForFunction((id) => ![...document.querySelectorAll('#library-list li')].some((i) => i.dataset.id === id), all[2]);
    Check(/se ha quitado/.test(await Message(page)), 'after removing, the message is ' + await Message(page));
    Check(JSON.stringify(await OwnDatabases(page)) === JSON.stringify(['/own/' + first, '/own/' + all[1]].sort()),
          'after removing, databases ' + await OwnDatabases(page));

    // On a phone (a browser of its own): the key bar's button opens the panel, an issue is
    // kept from it, and every button of the panel and the bar is large enough for a finger.
    for (const [name, viewport] of [['portrait', { width: 390, height: 844 }], ['landscape', { width: 844, height: 390 }]]) {
      const phone = await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
      const p = await phone.newPage();
      await p.goto(base);
      await Started(p);
      await p.locator('button[data-key="library"]').tap();
      await p.locator('#library-files').setInputFiles(SampleFiles());
      await WaitForCount(p, 'stored', 1, name + ': the sample archive on a phone');
      for (const b of await p.locator('#library button, #keys button').all()) {
        const box = await b.boundingBox();
        Check(box && box.width >= 44 && box.height >= 44, `${name}: the button ${await b.getAttribute('aria-label')} is ${box && box.width} x ${box && box.height}`);
        Check(await b.getAttribute('aria-label'), `${name}: a button has no aria-label`);
      }
      await p.screenshot({ path: path.join(webDir, `library-phone-${name}.png`) });
      await phone.close();
    }

    // The folder's issue read from the panel: the reader starts again with it alone.
    await page.locator(`#library-list li[data-id="${all[1]}"] .read`).click();
    await page.waitForURL((u) => u.searchParams.get('issue') === all[1]);
    await Started(page);
    Check(await page.evaluate(() => Module.readerPage.shownIssueDir()) === '/own/' + all[1],
          'reading from the panel, the reader reads ' + await page.evaluate(() => Module.readerPage.shownIssueDir()));

    // Removing the issue being read: the reader comes back with the sample and what is left.
    await OpenPanel(page);
    await page.waitForFunction(() => document.querySelectorAll('#library-list li').length === 4);
    await page.locator(`#library-list li[data-id="${all[1]}"] .remove`).click();
    await page.waitForURL((u) => !u.searchParams.has('issue'));
    await Started(page);
    await page.waitForFunction(() => (JSON.parse(Module.UTF8ToString(Module._WebReaderState())).Shelf || []).length === 2, null, { timeout: 15000 });
    Check(JSON.stringify(await OwnDatabases(page)) === JSON.stringify(['/own/' + first]), 'databases at the end ' + await OwnDatabases(page));

    // The second sample from the panel: fetched when it is opened (not on the first visit), and
    // then on the shelf too.
    await OpenPanel(page);
    await page.locator('#library-list li[data-id="sample21"] .read').click();
    await page.waitForURL((u) => u.searchParams.get('sample') === '21');
    await Started(page);
    Check(await page.evaluate(() => Module.readerPage.shownIssueDir()) === '/issue21', 'the second sample is read from ' + await page.evaluate(() => Module.readerPage.shownIssueDir()));
    await page.waitForTimeout(300);
    await page.keyboard.press('Escape');   // its sound menu: no music
    await page.waitForFunction(() => Module._WebTapMeaning(320, 100) === 2, null, { timeout: 15000 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module._WebPageOnScreen() === -1, null, { timeout: 15000 });
    Check((await ReaderState(page)).IssueCode === '21', 'the second sample\'s code is ' + (await ReaderState(page)).IssueCode);
    await page.goto(new URL(page.url()).origin + '/');
    await Started(page);
    await page.waitForFunction(() => (JSON.parse(Module.UTF8ToString(Module._WebReaderState())).Shelf || []).length === 3, null, { timeout: 15000 });
    const codes = (await ReaderState(page)).Shelf.map((e) => e.Code).join(' ');
    Check(codes === '20 21 20', 'the shelf holds the issues ' + codes);
    if (problems.length) throw new Error('errors in the page: ' + problems.join('; '));
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

(async () => {
  let server;
  try {
    ({ server } = await StartServer(webDir).then(async (s) => { await Run(s.base); return s; }));
    console.log('issues of the user\'s own are kept, read and removed in the browser');
  } catch (e) {
    console.error('FAILED: ' + (e && e.stack ? e.stack : e));
    process.exitCode = 1;
  } finally {
    if (server) server.kill();
  }
})();
