// axe-core over every page that cpz exports: the sites (pN.html, index.html), the single
// files and the EPUBs' documents, unpacked, as Chromium shows them from file: addresses, a
// few tabs at once in one browser. The single files, which hold every page with the same
// stylesheet, are checked again in the dark scheme. Every violation is listed with its rule,
// its page and the element; any violation fails the test.
//
//   node export_axe_test.js EXPORT_DIR
// EXPORT_DIR is what tests/tools/export_all.sh made. Exit code 77 (CTest's skip) when
// @axe-core/playwright, playwright-core or chromium cannot be had, except under CI=true,
// where scripts/setup.sh has installed them and their absence is a failure.
'use strict';
const fs = require('fs');
const path = require('path');

const { Chromium, LoadPlaywright } = require('./browser');
const exportDir = path.resolve(process.argv[2] || '.');
const Skip = 77;

function Missing(what) {
  if (process.env.CI === 'true') {
    console.log('FAIL: ' + what + ' (scripts/setup.sh test installs it)');
    process.exit(1);
  }
  console.log('SKIP: ' + what + ' (scripts/setup.sh test installs it)');
  process.exit(Skip);
}

if (!fs.existsSync(Chromium)) Missing(Chromium + ' is missing');
let AxeBuilder;
try {
  require.resolve(path.join(__dirname, 'node_modules', 'playwright-core'));
  AxeBuilder = require(path.join(__dirname, 'node_modules', '@axe-core', 'playwright')).default;
} catch (e) {
  Missing('@axe-core/playwright or playwright-core is not installed in tests/web/node_modules');
}
const playwright = LoadPlaywright();

function Documents(dir) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const at = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...Documents(at));
    else if (/\.x?html$/.test(entry.name)) found.push(at);
  }
  return found.sort();
}

const Tabs = 4;   // pages checked at once, in the one browser

(async () => {
  const documents = Documents(exportDir);
  if (documents.length === 0) throw new Error('no exported page in ' + exportDir);
  const browser = await playwright.chromium.launch({ executablePath: Chromium, args: ['--no-sandbox'] });
  const views = [];
  for (const scheme of ['light', 'dark'])
    for (const file of documents)
      if (scheme === 'light' || path.basename(file) === 'single.html') views.push({ scheme, file });
  const lines = [];
  let violations = 0;
  const started = Date.now();
  // Each tab takes the next view until none is left; the report keeps the views' order.
  async function Tab(context, scheme) {
    const page = await context.newPage();
    for (;;) {
      const i = views.findIndex((v) => v.scheme === scheme && !v.taken);
      if (i < 0) break;
      views[i].taken = true;
      const { file } = views[i];
      await page.goto('file://' + file);
      // The exported pages have no frames: axe runs on the whole page at once, without the
      // blank page the frame-by-frame run opens for every analysis (twice as fast here).
      const result = await new AxeBuilder({ page }).setLegacyMode(true).analyze();
      views[i].lines = [];
      for (const v of result.violations)
        for (const node of v.nodes) {
          ++violations;
          views[i].lines.push(`${path.relative(exportDir, file)} (${scheme}): ${v.id} (${v.impact}): ${v.help}: ${node.target.join(' ')}`);
        }
    }
  }
  try {
    const tabs = [];
    for (const scheme of ['light', 'dark']) {
      const context = await browser.newContext({ colorScheme: scheme });
      for (let t = 0; t < Tabs / 2; ++t) tabs.push(Tab(context, scheme));
    }
    await Promise.all(tabs);
  } finally {
    await browser.close();
  }
  for (const v of views) for (const line of v.lines || []) console.log(line);
  console.log(`axe-core: ${views.length} page views of ${documents.length} pages, ${violations} violations, ` +
              `${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exit(violations === 0 ? 0 : 1);
})().catch((e) => {
  console.log('FAIL: ' + e.message);
  process.exit(1);
});
