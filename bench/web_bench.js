// The page's figures in Debian's headless Chromium on SwiftShader, for one build of the page or
// for two side by side (--baseline DIR):
// - load: the first frame after the navigation on loopback, in a browser just started and in a
//   running one (a new profile in each), on a 1.6 Mbps / 150 ms link (Chromium's network
//   emulation), the bytes of the first visit (everything the server sent, counted by a proxy in
//   front of it, the service worker's own downloads included), a second visit online (its first
//   frame and the game files downloaded again) and one with the server gone;
// - phone: the frames a second of a bot run at 390x844 at 3 device pixels a CSS pixel, at each
//   graphics quality;
// - sizes: the menu's and a bot run's frames a second at each quality at 540x960 and 1080x1920.
//   node web_bench.js --page DIR [--baseline DIR] [--only load|phone|sizes] COLUMNHOP_SCORES [SECONDS]
// (run by bench/web_bench.sh, which finds the builds and puppeteer-core).
'use strict';

const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const t = require('../tests/web/support');

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0) return null;
  const [, value] = args.splice(at, 2);
  return value;
};
const pageDir = option('--page');
const baselineDir = option('--baseline');
const only = option('--only');
const [scoresBinary, secondsArg] = args;
const seconds = Number(secondsArg) || 5;
const qualities = ['Low', 'Medium', 'High', 'Ultra'];
const rounds = 3;
const slowLink = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

const median = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const ms = (v) => (Number.isFinite(v) ? Math.round(v) + ' ms' : 'none');

// A proxy in front of the server that counts what the server sends and notes the paths asked
// for; stop() shuts it and every connection, as a server gone away would.
function countingProxy(target) {
  const sockets = new Set();
  const proxy = { bytes: 0, paths: [], url: '' };
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(new URL(target).port), '127.0.0.1');
    sockets.add(client);
    sockets.add(upstream);
    client.on('data', (d) => {
      for (const m of d.toString('latin1').matchAll(/^(?:GET|POST|HEAD) (\S+) HTTP/gm)) proxy.paths.push(m[1]);
      upstream.write(d);
    });
    upstream.on('data', (d) => {
      proxy.bytes += d.length;
      client.write(d);
    });
    const end = () => { client.destroy(); upstream.destroy(); sockets.delete(client); sockets.delete(upstream); };
    client.on('error', end).on('close', end);
    upstream.on('error', end).on('close', end);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    proxy.url = 'http://127.0.0.1:' + server.address().port;
    proxy.stop = () => new Promise((r) => {
      for (const s of sockets) s.destroy();
      server.close(() => r());
    });
    resolve(proxy);
  }));
}

async function firstFrame(page, ms = 60000) {
  return t.waitFor('the first frame', () => page.evaluate(() => window.columnhop && window.columnhop.firstFrameMs), ms, 5);
}

async function phonePage(browserOrContext, width = 390, height = 844, scale = 3) {
  const page = await browserOrContext.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  return page;
}

// Waits until the service worker of the page runs and keeps its copy, or `ms` for a page without.
async function settled(page, ms = 5000) {
  await page.evaluate((wait) => Promise.race([
    navigator.serviceWorker ? navigator.serviceWorker.ready : null,
    new Promise((r) => setTimeout(r, wait)),
  ].filter(Boolean)), ms);
  await new Promise((r) => setTimeout(r, 1000));
}

// A browser that has drawn with WebGL before, as a player's browser has.
async function runningBrowser(work, name) {
  const browser = await t.launchBrowser(path.join(work, name));
  const page = await browser.newPage();
  await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  });
  await page.close();
  return browser;
}

// A first visit in a browser just started, with a new profile; with `again`, then a second visit
// online and one with the server gone.
async function firstVisit(scores, work, again) {
  const out = {};
  const proxy = await countingProxy(scores.url);
  const browser = await t.launchBrowser(fs.mkdtempSync(path.join(work, 'cold-')));
  try {
    const page = await phonePage(browser);
    await page.goto(proxy.url + '/', { waitUntil: 'load' });
    out.first = await firstFrame(page);
    if (!again) return out;
    await settled(page);
    out.bytes = proxy.bytes;
    await page.close();
    const before = proxy.paths.length;
    const bytesBefore = proxy.bytes;
    const second = await phonePage(browser);
    await second.goto(proxy.url + '/', { waitUntil: 'load' });
    out.revisit = await firstFrame(second);
    await new Promise((r) => setTimeout(r, 1000));
    out.revisitGameFiles = proxy.paths.slice(before).filter((p) => /^\/columnhop\./.test(p)).length;
    out.revisitBytes = proxy.bytes - bytesBefore;
    await second.close();
    await proxy.stop();
    const offline = await phonePage(browser);
    await offline.goto(proxy.url + '/', { waitUntil: 'load', timeout: 15000 }).catch(() => {});
    out.offline = await firstFrame(offline, 15000).catch(() => NaN);
  } finally {
    await browser.close();
    await proxy.stop();
  }
  return out;
}

// A first visit in a browser that runs already (a new profile of its own), on `link` or loopback.
async function visitInRunningBrowser(browser, url, link, [width, height, scale] = [390, 844, 3]) {
  const context = await browser.createBrowserContext();
  try {
    const page = await phonePage(context, width, height, scale);
    if (link) await (await page.createCDPSession()).send('Network.emulateNetworkConditions', link);
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    return await firstFrame(page, 120000);
  } finally {
    await context.close();
  }
}

// The builds take turns in every round, so that what else the machine does falls on both.
async function loadFigures(dirs, work) {
  const servers = [];
  const browsers = [];
  const out = dirs.map(() => ({ cold: [], running: [], small: [], slow: [] }));
  try {
    for (const [i, dir] of dirs.entries()) {
      servers.push(await t.startScoreServer(scoresBinary, path.join(work, 'scores-' + i + '.db'), dir));
      browsers.push(await runningBrowser(work, 'running-' + i));
    }
    for (let round = 0; round < rounds; round++) {
      for (const [i] of dirs.entries()) {
        const visit = await firstVisit(servers[i], work, round === 0);
        out[i].cold.push(visit.first);
        if (round === 0) Object.assign(out[i], visit);
        out[i].running.push(await visitInRunningBrowser(browsers[i], servers[i].url + '/', null));
        out[i].small.push(await visitInRunningBrowser(browsers[i], servers[i].url + '/', null, [540, 960, 1]));
        if (round < 2) out[i].slow.push(await visitInRunningBrowser(browsers[i], servers[i].url + '/', slowLink));
      }
    }
  } finally {
    for (const b of browsers) await b.close();
    for (const s of servers) s.stop();
  }
  return out;
}

// Game frames a second over `seconds` of wall time, from the engine's own frame count.
async function fps(page) {
  const a = await t.snapshot(page, []);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = await t.snapshot(page, []);
  return ((b.frame - a.frame) * 1000) / (Date.now() - t0);
}

async function menuReady(page) {
  return t.waitFor('the menu to take a tap', async () => {
    const s = await t.snapshot(page, ['FadeOut', 'FadeSt']);
    return s && s.scene === 0 && s.objects.FadeSt && s.objects.FadeSt.interactable !== false &&
           (!s.objects.FadeOut || s.objects.FadeOut.opacity === 0 || !s.objects.FadeOut.active);
  }, 120000, 20);
}

// The menu's and a bot run's frames a second at each quality; `menu` false skips the menu.
async function qualityFigures(dir, work, width, height, scale, menu) {
  const scores = await t.startScoreServer(scoresBinary, path.join(work, 'scores.db'), dir);
  const browser = await t.launchBrowser(path.join(work, 'fps-' + width + 'x' + scale));
  const out = {};
  try {
    const page = await phonePage(browser, width, height, scale);
    await page.goto(scores.url + '/', { waitUntil: 'load' });
    await menuReady(page);
    for (const quality of qualities) {
      // Frames as fast as they come (no vertical sync), so the figure is what the machine can.
      await t.scenario(page, [{ set: 'GraphicS', string: quality }, { set: 'vSyncS', string: 'Disabled' },
                              { load: 0 }]);
      await menuReady(page);
      const menuFps = menu ? await fps(page) : NaN;
      await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));  // the saves reach IndexedDB
      await page.goto(scores.url + '/?autoplay&seed=7&runs=1&log', { waitUntil: 'load' });
      await t.waitFor('the bot\'s run', async () => {
        const s = await t.snapshot(page, []);
        return s && s.scene === 1 && page.lines.some((l) => l.includes('Basladi'));
      }, 120000, 100);
      const run = await fps(page);
      out[quality] = { menu: menuFps, run, level: (await t.snapshot(page, [])).render.quality };
      await page.goto(scores.url + '/', { waitUntil: 'load' });
      await menuReady(page);
    }
  } finally {
    await browser.close();
    scores.stop();
  }
  return out;
}

// One row a figure, a column a build.
function table(title, rows, builds) {
  console.log('web bench: ' + title);
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log('web bench:   ' + ''.padEnd(width) + builds.map((b) => b.padStart(16)).join(''));
  for (const [name, ...values] of rows) {
    console.log('web bench:   ' + name.padEnd(width) + values.map((v) => String(v).padStart(16)).join(''));
  }
}

async function main() {
  const builds = [];
  if (baselineDir) builds.push(['baseline', baselineDir]);
  builds.push(['this build', pageDir]);
  const names = builds.map(([n]) => n);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'columnhop-bench-'));
  try {
    if (!only || only === 'load') {
      const figures = await loadFigures(builds.map(([, dir]) => dir), fs.mkdtempSync(path.join(work, 'load-')));
      const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
      table('first load and visits again (390x844 at 3x unless said, median of ' + rounds + ' where several)', [
        ['first frame, loopback, browser just started', ...figures.map((f) => ms(median(f.cold)))],
        ['first frame, loopback, running browser', ...figures.map((f) => ms(median(f.running)))],
        ['the same at 540x960 at 1x', ...figures.map((f) => ms(median(f.small)))],
        ['first frame, 1.6 Mbps / 150 ms link', ...figures.map((f) => ms(median(f.slow)))],
        ['bytes of the first visit', ...figures.map((f) => mb(f.bytes))],
        ['second visit online: first frame', ...figures.map((f) => ms(f.revisit))],
        ['second visit online: game files fetched', ...figures.map((f) => f.revisitGameFiles + ', ' + mb(f.revisitBytes))],
        ['second visit, server gone: first frame', ...figures.map((f) => ms(f.offline))],
      ], names);
    }
    if (!only || only === 'phone') {
      const figures = [];
      for (const [name, dir] of builds) figures.push(await qualityFigures(dir, fs.mkdtempSync(path.join(work, 'phone-')), 390, 844, 3, false));
      table('bot run at 390x844 at 3x, frames a second', qualities.map((q) => [q, ...figures.map((f) => f[q].run.toFixed(1))]), names);
    }
    if (!only || only === 'sizes') {
      for (const [w, h] of [[540, 960], [1080, 1920]]) {
        const figures = [];
        for (const [name, dir] of builds) figures.push(await qualityFigures(dir, fs.mkdtempSync(path.join(work, 'sizes-')), w, h, 1, true));
        table(w + 'x' + h + ', frames a second, menu / bot run',
              qualities.map((q) => [q, ...figures.map((f) => f[q].menu.toFixed(1) + ' / ' + f[q].run.toFixed(1))]), names);
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.log('web bench failed: ' + (e.stack || e));
  process.exit(1);
});
