// The page's figures in Debian's headless Chromium on SwiftShader: the download, the time from
// navigation to the first drawn frame and to a menu that takes a tap, and the frames per second
// of the menu and of a bot run at each graphics quality, at 540x960 and at 1080x1920.
//   node web_bench.js PAGE_DIR COLUMNHOP_SCORES [SECONDS]
// (run by bench/web_bench.sh, which finds the builds and puppeteer-core).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const t = require('../tests/web/support');

const [pageDir, scoresBinary, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg) || 5;
const sizes = [[540, 960], [1080, 1920]];
const qualities = ['Low', 'Medium', 'High', 'Ultra'];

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

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'columnhop-bench-'));
  const scores = await t.startScoreServer(scoresBinary, path.join(work, 'scores.db'), pageDir);
  const site = { url: scores.url + '/' };
  try {
    for (const [w, h] of sizes) {
      const browser = await t.launchBrowser(path.join(work, 'profile-' + w));
      try {
        const page = await t.openPage(browser, w, h);
        await page.goto(site.url, { waitUntil: 'load' });
        const first = await t.waitFor('the first frame', () => page.evaluate(() => window.columnhop.firstFrameMs), 120000, 10);
        await menuReady(page);
        const interactive = await page.evaluate(() => performance.now());
        if (w === sizes[0][0]) {
          const bytes = await page.evaluate(() => {
            const out = {};
            for (const e of performance.getEntriesByType('resource')) out[e.name.split('/').pop()] = e.transferSize;
            out['index.html'] = performance.getEntriesByType('navigation')[0].transferSize;
            return out;
          });
          const total = Object.values(bytes).reduce((a, b) => a + b, 0);
          console.log('web bench: download ' + (total / 1e6).toFixed(2) + ' MB as served (gzip): ' +
                      Object.entries(bytes).map(([k, v]) => k + ' ' + (v / 1e6).toFixed(2)).join(', '));
        }
        console.log(`web bench: ${w}x${h} first frame ${Math.round(first)} ms, menu takes a tap ` +
                    `${Math.round(interactive)} ms after the navigation started`);
        for (const quality of qualities) {
          // Frames as fast as they come (no vertical sync), so the figure is what the machine can.
          await t.scenario(page, [{ set: 'GraphicS', string: quality }, { set: 'vSyncS', string: 'Disabled' },
                                  { load: 0 }]);
          await menuReady(page);
          const menu = await fps(page);
          await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));  // the saves reach IndexedDB
          await page.goto(site.url + '?autoplay&seed=7&runs=1&log', { waitUntil: 'load' });
          await t.waitFor('the bot\'s run', async () => {
            const s = await t.snapshot(page, []);
            return s && s.scene === 1 && page.lines.some((l) => l.includes('Basladi'));
          }, 120000, 100);
          page.lines.length = 0;
          const run = await fps(page);
          const render = (await t.snapshot(page, [])).render;
          console.log(`web bench: ${w}x${h} quality ${quality} (level ${render.quality}): ` +
                      `menu ${menu.toFixed(1)} fps, bot run ${run.toFixed(1)} fps`);
          await page.goto(site.url, { waitUntil: 'load' });
          await menuReady(page);
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    scores.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.log('web bench failed: ' + (e.stack || e));
  process.exit(1);
});
