// The game on a phone's screen, in Debian's headless Chromium at 390x844 (3 device pixels a CSS
// pixel, touch) with a notch and a home bar (the safe area's insets): the scene fills the whole
// screen with no bars and the interface keeps inside the safe area, the page's name field lies
// exactly over the game's name box with the game's limit and goes at Enter, a hidden page
// pauses a run and counts 3-2-1 back in, the motor pulses (a stub of navigator.vibrate) on the
// bot's landings and its loss, and the leaderboard says "Offline" in both languages with the
// server gone.
//   node phone_test.js PAGE_DIR COLUMNHOP_SCORES
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const t = require('./support');

const [pageDir, scoresBinary] = process.argv.slice(2);
let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok: ' : 'FAILED: ') + what + (detail ? ' (' + detail + ')' : ''));
  if (!ok) failures++;
}

const WIDTH = 390;
const HEIGHT = 844;
const SAFE = { top: 47, right: 0, bottom: 34, left: 0 };

// Where the game's 1080 x 1920 canvas stands on the page: as large as it fits inside the safe
// area, centred there (the game's Letterbox).
function canvasBox() {
  const roomW = WIDTH - SAFE.left - SAFE.right;
  const roomH = HEIGHT - SAFE.top - SAFE.bottom;
  const s = Math.min(roomW / 1080, roomH / 1920);
  const width = Math.round(1080 * s);
  const height = Math.round(1920 * s);
  return { x: SAFE.left + Math.floor((roomW - width) / 2), y: SAFE.top + Math.floor((roomH - height) / 2),
           width, height };
}
function pagePoint(x, y) {
  const b = canvasBox();
  return { x: b.x + b.width / 2 + (x / 1080) * b.width, y: b.y + b.height / 2 - (y / 1920) * b.height };
}
async function tap(page, x, y) {
  const p = pagePoint(x, y);
  await page.touchscreen.tap(p.x, p.y);
}

async function openPhone(browser) {
  const page = await t.openPage(browser, WIDTH, HEIGHT);
  await page.setViewport({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: SAFE });
  // The motor's pulses as the game asks for them.
  await page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    Object.defineProperty(navigator, 'vibrate', { configurable: true,
      value: (ms) => { window.vibrations.push(ms); return true; } });
  });
  return page;
}

const firstFrame = (page, ms = 60000) =>
  t.waitFor('the first frame', () => page.evaluate(() => window.columnhop && window.columnhop.firstFrameMs), ms, 20);

async function menuReady(page) {
  return t.waitFor('the menu to be ready', async () => {
    const s = await t.snapshot(page, ['FadeOut', 'FadeSt']);
    return s && s.scene === 0 && s.objects.FadeSt && s.objects.FadeSt.interactable !== false &&
           (!s.objects.FadeOut || s.objects.FadeOut.opacity === 0 || !s.objects.FadeOut.active) && s;
  }, 60000);
}

// The page hidden as a phone hides it when another app comes to the front: another tab in
// front for `ms` (its animation frames stop meanwhile), then the page again.
async function hideFor(page, ms) {
  const other = await page.browser().newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.visibilityState);
  await new Promise((r) => setTimeout(r, ms));
  await page.bringToFront();
  await other.close();
  return hidden;
}

const gameFrames = async (page) => (await t.snapshot(page, [])).frame;

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'columnhop-phone-'));
  let scores = await t.startScoreServer(scoresBinary, path.join(work, 'scores.db'), pageDir);
  const url = scores.url + '/';
  const browser = await t.launchBrowser(path.join(work, 'profile'));
  try {
    const page = await openPhone(browser);
    await page.goto(url + '?log', { waitUntil: 'load' });
    await firstFrame(page);
    await menuReady(page);

    // The scene fills the screen: the canvas takes the whole page, and above and below the
    // interface's letterbox the scene shows (the sky, the floor), not the near-black of bars.
    const canvas = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    check(canvas.x === 0 && canvas.y === 0 && canvas.width === WIDTH && canvas.height === HEIGHT,
          'the canvas fills the page', JSON.stringify(canvas));
    await new Promise((r) => setTimeout(r, 1000));
    const strips = await page.evaluate((box) => new Promise((resolve) => requestAnimationFrame(() => {
      const c = document.getElementById('canvas');
      const probe = document.createElement('canvas');
      probe.width = c.width;
      probe.height = c.height;
      const g = probe.getContext('2d');
      g.drawImage(c, 0, 0);
      const scale = c.width / window.innerWidth;
      // The mean and the brightest pixel (r + g + b) of a band of rows; bars would be an even
      // near-black.
      const band = (y0, y1) => {
        const d = g.getImageData(0, Math.round(y0 * scale), c.width, Math.max(1, Math.round((y1 - y0) * scale))).data;
        let sum = 0;
        let most = 0;
        for (let i = 0; i < d.length; i += 4) {
          const v = d[i] + d[i + 1] + d[i + 2];
          sum += v;
          most = Math.max(most, v);
        }
        return { mean: sum / (d.length / 4), most };
      };
      resolve({ above: band(0, box.y - 2).mean, belowBrightest: band(box.y + box.height + 2, window.innerHeight).most });
    })), canvasBox());
    check(strips.above > 30 && strips.belowBrightest > 60, 'the scene shows above and below the interface, no bars',
          'mean ' + strips.above.toFixed(0) + ' above, the floor\'s lines up to ' + strips.belowBrightest + ' below');

    // The name field: over the game's name box, the game's limit, gone at Enter.
    await tap(page, 245, -680);  // SETTINGS
    await t.waitFor('the settings screen', async () => {
      const s = await t.snapshot(page, ['SettingsScreen']);
      return s.objects.SettingsScreen && s.objects.SettingsScreen.active;
    }, 10000);
    await new Promise((r) => setTimeout(r, 800));
    const entryAt = (await t.snapshot(page, ['inp'])).objects.inp.position;
    await tap(page, entryAt[0], entryAt[1]);
    const field = await t.waitFor('the page\'s text field', () => page.evaluate(() => {
      const e = document.getElementById('entry');
      if (e.hidden || document.activeElement !== e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, max: e.maxLength };
    }), 10000);
    // The entry's box is 540 x 100 canvas units about its position.
    const topLeft = pagePoint(entryAt[0] - 270, entryAt[1] + 50);
    const bottomRight = pagePoint(entryAt[0] + 270, entryAt[1] - 50);
    const off = Math.max(Math.abs(field.x - topLeft.x), Math.abs(field.y - topLeft.y),
                         Math.abs(field.x + field.width - bottomRight.x),
                         Math.abs(field.y + field.height - bottomRight.y));
    check(off <= 1.5, 'the name field lies over the game\'s name box', 'off by ' + off.toFixed(2) + ' px');
    check(field.max === 16, 'the field takes the game\'s 16 characters at most', 'maxlength ' + field.max);
    await page.keyboard.type('Supercalifragilistic');
    const counted = await t.waitFor('the count to follow', async () => {
      const c = (await t.snapshot(page, ['inpCount'])).objects.inpCount;
      return c && c.text === '16/16' ? c.text : null;
    }, 5000).catch(() => 'not 16/16');
    check(counted === '16/16', 'beside the box the game counts the characters to its limit', counted);
    await page.keyboard.press('Enter');
    const closed = await t.waitFor('the field to go', () => page.evaluate(() => {
      const e = document.getElementById('entry');
      return e.hidden && document.activeElement !== e;
    }), 5000).catch(() => false);
    const stored = (await t.snapshot(page, [])).store.UserName;
    check(closed && stored === 'Supercalifragili', 'Enter saves the name and lets the keyboard go',
          JSON.stringify(stored));
    await tap(page, 0, -800);  // CLOSE
    await menuReady(page);

    // A hidden page pauses the run; shown again it counts 3-2-1 before the run goes on.
    await tap(page, 0, -330);  // PLAY
    await t.waitFor('the run scene', async () => (await t.snapshot(page, [])).scene === 1, 30000);
    await t.waitFor('the run to start', async () => {
      await tap(page, 0, 200);
      return page.lines.some((l) => l.includes('Basladi'));
    }, 30000, 700);
    await new Promise((r) => setTimeout(r, 300));
    const hidden = await hideFor(page, 2000);
    check(hidden === 'hidden', 'the page behind another is hidden', hidden);
    await new Promise((r) => setTimeout(r, 200));
    const shown = await gameFrames(page);
    await new Promise((r) => setTimeout(r, 1000));
    const counting = await gameFrames(page);
    await new Promise((r) => setTimeout(r, 1800));
    const after = await gameFrames(page);
    check(counting === shown && after > counting, 'a hidden page pauses the run and counts it back in',
          'frames ' + shown + ', ' + counting + ' a second on, ' + after + ' after the count');
    await page.close();

    // The motor: a bot's run lands and is lost, each with its pulse.
    const bot = await openPhone(browser);
    await bot.goto(url + '?autoplay&seed=3&runs=1&mistakes=0.2&log', { waitUntil: 'load' });
    await t.waitFor('the bot\'s run', () => bot.lines.find((l) => l.startsWith('run 1:')), 120000, 200);
    const pulses = await bot.evaluate(() => window.vibrations);
    check(pulses.filter((ms) => ms === 12).length >= 1 && pulses.includes(80),
          'landings and the loss pulse the motor', pulses.slice(0, 12).join(', ') + (pulses.length > 12 ? '…' : ''));
    await bot.close();

    // With the server gone the leaderboard says so, in either language.
    scores.stop();
    await new Promise((r) => scores.process.once('exit', r));
    for (const [lang, word] of [['en', 'Offline'], ['tr', 'Çevrimdışı']]) {
      const board = await openPhone(browser);
      await board.goto(url + '?lang=' + lang, { waitUntil: 'load' });
      await firstFrame(board, 30000);
      await t.scenario(board, [{ load: 3 }]);
      const text = await t.waitFor('the first row', async () => {
        const s = await t.snapshot(board, ['birinci']);
        return s.scene === 3 && s.objects.birinci && s.objects.birinci.text === word && word;
      }, 20000).catch(() => '');
      check(text === word, 'the leaderboard says "' + word + '" without its server', JSON.stringify(text));
      await board.close();
    }
  } finally {
    await browser.close();
    scores.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'phone test: all passed' : 'phone test: ' + failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log('FAILED: ' + (e.stack || e));
  process.exit(1);
});
