// The page as a phone's app, in Debian's headless Chromium at 390x844 (3 device pixels a CSS
// pixel, touch): the packed files (content-hashed names, brotli and gzip copies), the manifest
// and Chromium's installability check, the loading bar in bytes, the service worker's copy
// that a second visit starts from and plays a run with the server gone, the update path that
// replaces the copy without downloading the unchanged files, the screen kept awake during a
// run, the full-screen button, the page's buttons inside the safe area, and the card asking
// for the phone upright in both languages.
//   node app_test.js PAGE_DIR COLUMNHOP_SCORES
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const t = require('./support');

const [pageDir, scoresBinary] = process.argv.slice(2);
let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok: ' : 'FAILED: ') + what + (detail ? ' (' + detail + ')' : ''));
  if (!ok) failures++;
}

const HASHED = /^(.+)\.([0-9a-f]{16})\.([a-z0-9]+)$/;
const UNHASHED = ['index.html', 'sw.js', 'manifest.webmanifest'];

// Every file under a content hash of its own bytes or one of the three that are checked again
// on each visit, each with a brotli and a gzip copy of the same bytes beside it.
function checkPackedFiles() {
  const names = fs.readdirSync(pageDir);
  const files = names.filter((n) => !n.endsWith('.br') && !n.endsWith('.gz'));
  const wrong = [];
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    const m = HASHED.exec(name);
    if (m) {
      const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);
      if (hash !== m[2]) wrong.push(name + ' holds ' + hash);
    } else if (!UNHASHED.includes(name)) {
      wrong.push(name + ' has no content hash');
    }
    const br = path.join(pageDir, name + '.br');
    const gz = path.join(pageDir, name + '.gz');
    if (!fs.existsSync(br) || !zlib.brotliDecompressSync(fs.readFileSync(br)).equals(bytes)) wrong.push(name + '.br');
    if (!fs.existsSync(gz) || !zlib.gunzipSync(fs.readFileSync(gz)).equals(bytes)) wrong.push(name + '.gz');
  }
  for (const kind of ['js', 'wasm', 'data']) {
    if (!files.some((n) => new RegExp('^columnhop\\.[0-9a-f]{16}\\.' + kind + '$').test(n))) wrong.push('no columnhop .' + kind);
  }
  check(wrong.length === 0, 'the page\'s files go by content hash, with brotli and gzip copies',
        wrong.join(', ') || files.length + ' files');
}

// A copy of the page to serve, which the update part rewrites as a new build would.
function copyPage(to) {
  fs.mkdirSync(to);
  for (const name of fs.readdirSync(pageDir)) fs.copyFileSync(path.join(pageDir, name), path.join(to, name));
}

// Rewrites the copy as the next build that changed only the page (a new version in index.html
// and sw.js), and takes away the game's files from the server: the update must take them from
// the copy the browser keeps.
function nextBuild(site) {
  const index = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const old = /"version": "([0-9a-f]{16})"/.exec(index)[1];
  const next = crypto.createHash('sha256').update(old + ' next').digest('hex').slice(0, 16);
  for (const name of ['index.html', 'sw.js']) {
    const text = fs.readFileSync(path.join(site, name), 'utf8').split(old).join(next);
    fs.writeFileSync(path.join(site, name), text);
    fs.writeFileSync(path.join(site, name + '.gz'), zlib.gzipSync(text));
    fs.writeFileSync(path.join(site, name + '.br'), zlib.brotliCompressSync(text));
  }
  for (const name of fs.readdirSync(site)) {
    if (/^columnhop\.[0-9a-f]{16}\./.test(name)) fs.rmSync(path.join(site, name));
  }
  return { old, next };
}

async function openPhone(browser, width = 390, height = 844) {
  const page = await t.openPage(browser, width, height);
  await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  // The screen's wake lock as the page asks for it, kept in window.wakeLocks.
  await page.evaluateOnNewDocument(() => {
    window.wakeLocks = [];
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
      request: async (type) => {
        const lock = new EventTarget();
        lock.type = type;
        lock.released = false;
        lock.release = async () => { lock.released = true; lock.dispatchEvent(new Event('release')); };
        window.wakeLocks.push(lock);
        return lock;
      },
    } });
  });
  return page;
}

const firstFrame = (page, ms = 60000) =>
  t.waitFor('the first frame', () => page.evaluate(() => window.columnhop && window.columnhop.firstFrameMs), ms, 20);

async function main() {
  checkPackedFiles();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'columnhop-app-'));
  const site = path.join(work, 'site');
  copyPage(site);
  let scores = await t.startScoreServer(scoresBinary, path.join(work, 'scores.db'), site);
  const url = scores.url + '/';
  const browser = await t.launchBrowser(path.join(work, 'profile'));
  try {
    // The loading bar counts bytes (on a slow link, in a profile of its own).
    {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const cdp = await page.createCDPSession();
      await cdp.send('Network.emulateNetworkConditions',
                     { offline: false, latency: 20, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      const shown = await t.waitFor('the bytes on the loading bar', () => page.evaluate(() => {
        const text = document.getElementById('bytes') && document.getElementById('bytes').textContent;
        return /^[0-9.]+ of [0-9.]+ MB$/.test(text || '') && !text.startsWith('0.0 ') && text;
      }), 20000, 20).catch(() => '');
      check(shown !== '', 'the loading bar shows the bytes as they arrive', shown);
      await context.close();
    }

    // The first visit: the manifest, the installability check, the worker's copy.
    const page = await openPhone(browser);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } })
      .catch(() => {});
    await page.goto(url + '?log', { waitUntil: 'load' });
    await firstFrame(page);
    const version = await page.evaluate(() => window.columnhop.version);
    const manifest = await cdp.send('Page.getAppManifest');
    const data = JSON.parse(manifest.data || '{}');
    const icons = data.icons || [];
    check(manifest.errors.length === 0 && data.name === 'Column Hop' && data.short_name &&
          ['fullscreen', 'standalone'].includes(data.display) && data.orientation === 'portrait' &&
          data.theme_color && data.background_color &&
          icons.some((i) => i.sizes === '192x192') && icons.some((i) => i.sizes === '512x512') &&
          icons.some((i) => i.purpose === 'maskable'),
          'the web app manifest is valid and complete', JSON.stringify(manifest.errors));
    const sizes = await page.evaluate((list) => Promise.all(list.map((i) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(image.naturalWidth + 'x' + image.naturalHeight === i.sizes);
      image.onerror = () => resolve(false);
      image.src = i.src;
    }))), icons);
    check(sizes.length === 3 && sizes.every(Boolean), 'each icon is a picture of its listed size');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await t.waitFor('the page under its worker', () => page.evaluate(() => !!navigator.serviceWorker.controller), 20000);
    const installable = await cdp.send('Page.getInstallabilityErrors');
    check(installable.installabilityErrors.length === 0, 'Chromium finds the app installable',
          JSON.stringify(installable.installabilityErrors));
    const cached = await page.evaluate(async () => {
      const out = {};
      for (const name of await caches.keys()) {
        out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
      }
      return out;
    });
    const kept = cached['columnhop-' + version] || [];
    check(Object.keys(cached).length === 1 && kept.includes('index.html') &&
          ['js', 'wasm', 'data'].every((k) => kept.some((n) => new RegExp('^columnhop\\.[0-9a-f]{16}\\.' + k + '$').test(n))),
          'the worker keeps the page and the game\'s files under the build\'s version', JSON.stringify(cached));

    // The page's own buttons keep inside the safe area; full screen works from the menu.
    const box = await page.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return { top: r.top, hidden: document.getElementById('fullscreen').hidden };
    });
    check(!box.hidden && box.top >= 47, 'the full-screen button shows in the menu inside the safe area',
          'top ' + box.top);
    await page.click('#fullscreen');
    const full = await t.waitFor('full screen', () => page.evaluate(() =>
      !!document.fullscreenElement && document.getElementById('fullscreen').hidden), 5000).catch(() => false);
    check(full, 'the button takes the page to full screen and goes');
    await page.evaluate(() => document.exitFullscreen());

    // The update path: the next build's worker fills its copy from the old one (the server has
    // no game files any more), says "update ready", and the restart runs the new build from it.
    const build = nextBuild(site);
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    const note = await t.waitFor('the update note', () => page.evaluate(() => {
      const e = document.getElementById('update');
      return !e.hidden && e.textContent;
    }), 30000).catch(() => '');
    check(note.startsWith('Update ready'), 'a new build shows "update ready"', note);
    const noteBox = await page.evaluate(() => document.getElementById('update').getBoundingClientRect().bottom);
    check(noteBox <= 844 - 34, 'the note keeps above the safe area\'s bottom', 'bottom ' + noteBox);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }).catch(() => {}), page.tap('#update')]);
    await firstFrame(page);
    const after = await page.evaluate(async () => ({ version: window.columnhop.version, caches: await caches.keys() }));
    check(after.version === build.next && after.caches.length === 1 && after.caches[0] === 'columnhop-' + build.next,
          'the restart runs the new build and the old copy is gone', JSON.stringify(after));

    // Offline: with the server gone, a second visit starts and the bot plays a run, the screen
    // kept on during it.
    scores.stop();
    await new Promise((r) => scores.process.once('exit', r));
    page.lines.length = 0;
    await page.goto(url + '?autoplay&seed=7&runs=1&mistakes=0.5&log', { waitUntil: 'load' });
    const offlineFrame = await firstFrame(page, 30000).catch(() => 0);
    check(offlineFrame > 0, 'a visit with the server gone starts the game', Math.round(offlineFrame) + ' ms');
    const line = await t.waitFor('the bot\'s run', () => page.lines.find((l) => l.startsWith('run 1:')), 120000, 200)
      .catch(() => '');
    check(line !== '', 'and plays a run offline', line);
    const locks = await page.evaluate(() => window.wakeLocks.map((l) => l.type + (l.released ? ' released' : ' held')));
    check(locks.length >= 1 && locks[0].startsWith('screen'), 'the screen is kept awake during the run', locks.join(', '));
    const released = await t.waitFor('the lock let go after the run', () => page.evaluate(() =>
      window.wakeLocks.length > 0 && window.wakeLocks.every((l) => l.released)), 30000).catch(() => false);
    check(released, 'and let go once the run is over');
    await page.close();
    scores = await t.startScoreServer(scoresBinary, path.join(work, 'scores.db'), pageDir);

    // A phone held sideways: the card in the game's language, the game held beneath it.
    for (const [lang, words] of [['en', 'Turn your phone upright'], ['tr', 'Telefonunu dik tut']]) {
      const turned = await openPhone(browser);
      await turned.goto(scores.url + '/?lang=' + lang, { waitUntil: 'load' });
      await firstFrame(turned);
      const frames = async () => (await t.snapshot(turned, [])).frame;
      await turned.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
      const card = await t.waitFor('the card', () => turned.evaluate(() => {
        const e = document.getElementById('turn');
        return getComputedStyle(e).display !== 'none' && e.textContent.replace(/\s+/g, ' ').trim();
      }), 5000).catch(() => '');
      await new Promise((r) => setTimeout(r, 300));
      const a = await frames();
      await new Promise((r) => setTimeout(r, 500));
      const b = await frames();
      check(card.includes(words) && a === b, 'sideways, the card asks in ' + lang + ' and the game waits',
            card + '; frames ' + a + ' -> ' + b);
      await turned.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await new Promise((r) => setTimeout(r, 500));
      const gone = await turned.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none');
      const c = await frames();
      check(gone && c > b, 'upright again, the card goes and the game goes on', 'frames ' + b + ' -> ' + c);
      await turned.close();
    }
  } finally {
    await browser.close();
    scores.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'app test: all passed' : 'app test: ' + failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log('FAILED: ' + (e.stack || e));
  process.exit(1);
});
