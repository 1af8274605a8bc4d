// The page end to end in Debian's headless Chromium: it loads and draws the menu (checked
// region by region as the desktop tour's screenshots are) and takes the whole fonts, a tap on PLAY opens the run and a tap
// starts it, a drag turns the column, a rename typed into the page's text field reaches a real
// columnhop-scores on loopback, the store survives a reload, and a fixed-step bot run gives the
// same run as the native build for the same seed.
//   node page_test.js PAGE_DIR COLUMNHOP_SCORES NATIVE_COLUMNHOP SCENE_SHOT_CHECK
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const t = require('./support');

const [pageDir, scoresBinary, nativeColumnhop, shotCheck] = process.argv.slice(2);
let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok: ' : 'FAILED: ') + what + (detail ? ' (' + detail + ')' : ''));
  if (!ok) failures++;
}

async function menuReady(page) {
  return t.waitFor('the menu to be ready', async () => {
    const s = await t.snapshot(page, ['FadeOut', 'FadeSt']);
    return s && s.scene === 0 && s.objects.FadeSt && s.objects.FadeSt.interactable !== false &&
           (!s.objects.FadeOut || s.objects.FadeOut.opacity === 0 || !s.objects.FadeOut.active) && s;
  }, 60000);
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'columnhop-page-'));
  const scores = await t.startScoreServer(scoresBinary, path.join(work, 'scores.db'), pageDir);
  const site = { url: scores.url + '/' };
  const browser = await t.launchBrowser(path.join(work, 'profile'));
  try {
    // The menu.
    const page = await t.openPage(browser, 540, 960);
    await page.goto(site.url + '?log', { waitUntil: 'load' });
    const firstFrame = await t.waitFor('the first frame', () => page.evaluate(() => window.columnhop.firstFrameMs), 60000);
    check(true, 'the first frame is drawn', Math.round(firstFrame) + ' ms after the navigation started');
    check(await page.$('#loading') === null, 'the loading bar is gone once the game draws');
    const load = await page.evaluate(() => {
      const entries = [...performance.getEntriesByType('resource'), ...performance.getEntriesByType('navigation')];
      const wasm = entries.find((e) => /\/columnhop\.[0-9a-f]{16}\.wasm$/.test(e.name));
      return { bytes: entries.reduce((a, e) => a + e.transferSize, 0),
               wasmSent: wasm.encodedBodySize, wasmSize: wasm.decodedBodySize };
    });
    check(load.bytes < 3e6 && load.wasmSent < load.wasmSize / 2,
          'the first load comes compressed and under 3 MB', (load.bytes / 1e6).toFixed(2) + ' MB');
    // The game starts on the characters of its own texts; the whole fonts follow the first frame.
    const fonts = await t.waitFor('the whole fonts', () => page.evaluate(() => {
      try { return FS.readdir('/page-fonts').filter((f) => f.endsWith('.ttf')).length; } catch (e) { return 0; }
    }), 30000).catch(() => 0);
    const fontLines = () => page.lines.filter((l) => /^(font|Fonts):/.test(l));
    await new Promise((r) => setTimeout(r, 200));
    check(fonts === 2 && fontLines().length === 0, 'the game takes the whole fonts after its first frame',
          fonts + ' fonts' + (fontLines().length ? ', ' + fontLines()[0] : ''));
    await menuReady(page);
    const quit = (await t.snapshot(page, ['exitGame'])).objects.exitGame;
    check(quit && quit.active === false, 'the page has no Quit button');
    await new Promise((r) => setTimeout(r, 1500));  // the ball settles on its stand
    const menuShot = path.join(work, 'menu.png');
    await page.screenshot({ path: menuShot });
    let verdict = '';
    try {
      verdict = execFileSync(shotCheck, ['menu', menuShot], { encoding: 'utf8' });
      check(true, 'the menu draws as on the desktop');
    } catch (e) {
      check(false, 'the menu draws as on the desktop', String(e.stdout || e.message).trim());
    }

    // Sound waits for the player's first touch or key where the browser asks for one (headless
    // Chromium lets it start earlier); after the first key at the latest it plays.
    const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                              Module.SDL2.audioContext.state);
    const audioBefore = await audio();

    // The back key in the menu asks nothing and ends nothing: the tab is the browser's to close.
    const beforeBack = await t.snapshot(page, ['QuitQuestion']);
    await page.keyboard.press('Escape');
    const audioAfter = await t.waitFor('the sound to start', async () => (await audio()) === 'running' && 'running', 5000)
      .catch(async () => String(await audio()));
    check(audioAfter === 'running', 'the sound plays after the first key',
          audioBefore + ' -> ' + audioAfter);
    await new Promise((r) => setTimeout(r, 500));
    const afterBack = await t.snapshot(page, ['QuitQuestion']);
    check(afterBack.objects.QuitQuestion === null && afterBack.frame > beforeBack.frame &&
          await page.evaluate(() => window.columnhop.exitCode === undefined),
          'the back key in the menu leaves the game running');

    // A tap on PLAY opens the run, a tap starts it, a drag turns the column.
    await t.tap(page, 0, -330);

    await t.waitFor('the run scene', async () => (await t.snapshot(page, [])).scene === 1, 30000);
    await t.waitFor('the run to start', async () => {
      await t.tap(page, 0, 200);
      return page.lines.some((l) => l.includes('Basladi'));
    }, 30000, 700);
    check(true, 'a tap starts the run');
    const turn = async () => (await t.snapshot(page, ['PlatformRotator'])).objects.PlatformRotator.rotation;
    const before = await turn();
    const from = t.pagePoint(page, -300, -300);
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 12; i++) {
      await page.touchscreen.touchMove(from.x + i * 20, from.y);
      await new Promise((r) => setTimeout(r, 20));
    }
    await page.touchscreen.touchEnd();
    const after = await turn();
    const turned = Math.max(...before.map((v, i) => Math.abs(v - after[i])));
    check(turned > 5, 'a drag turns the column', 'by ' + turned.toFixed(1) + ' degrees');

    // A rename typed into the page's text field reaches the score server.
    await page.goto(site.url + '?log', { waitUntil: 'load' });
    await menuReady(page);
    await t.tap(page, 245, -680);  // SETTINGS
    await t.waitFor('the settings screen', async () => {
      const s = await t.snapshot(page, ['SettingsScreen']);
      return s.objects.SettingsScreen && s.objects.SettingsScreen.active;
    }, 10000);
    await new Promise((r) => setTimeout(r, 800));
    await t.tap(page, -100, 560);  // the name entry
    await t.waitFor('the page\'s text field', () => page.evaluate(() => !document.getElementById('entry').hidden &&
                                                                 document.activeElement === document.getElementById('entry')), 10000);
    check(true, 'the name entry opens the page\'s text field');
    await page.keyboard.type('WebTestr');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('er');
    await page.keyboard.press('Enter');
    // The new name is held on the server (another install cannot free it), whatever its score;
    // a score of 0 is not listed.
    const held = await t.waitFor('the new name on the score server', async () => {
      const res = await fetch(scores.url + '/LeaderBoard.php', {
        method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'action=DeleteScore&username=WebTester&key=another-install-0123456789' });
      return res.status === 403 && (await res.text());
    }, 20000, 250).catch(() => '');
    check(held !== '', 'the rename reaches the score server', held);

    // The store survives a reload.
    const stored = (await t.snapshot(page, [])).store;
    check(stored.UserName === 'WebTester', 'the new name is stored', JSON.stringify(stored.UserName));
    await page.reload({ waitUntil: 'load' });
    await menuReady(page);
    const reloaded = (await t.snapshot(page, [])).store;
    check(JSON.stringify(reloaded) === JSON.stringify(stored), 'the store survives a reload',
          JSON.stringify(reloaded).slice(0, 120));

    // A browser that refuses the saves (a full quota): one clear line, and play goes on.
    await page.evaluate(() => {
      FS.syncfs = (populate, done) => setTimeout(() => done(new DOMException('quota', 'QuotaExceededError')), 0);
    });
    const framesBefore = (await t.snapshot(page, [])).frame;
    await t.scenario(page, [{ set: 'SensAmount', float: 0.5 }]);
    await new Promise((r) => setTimeout(r, 300));
    await t.scenario(page, [{ set: 'SensAmount', float: 0.25 }]);
    await new Promise((r) => setTimeout(r, 500));
    const refused = page.lines.filter((l) => l.includes('did not keep the saves'));
    const framesAfter = (await t.snapshot(page, [])).frame;
    check(refused.length === 1 && refused[0].includes('QuotaExceededError') && framesAfter > framesBefore,
          'a refused quota is one log line and play goes on', refused.join(' | ') || 'no line');
    await page.close();

    // A fixed-step bot run plays the native build's run for the same seed (a fresh profile,
    // as the native run has a fresh store).
    const session = ['--autoplay', '--seed', '7', '--runs', '1', '--mistakes', '0.1'];
    const native = execFileSync(nativeColumnhop, ['--headless', ...session, '--store', path.join(work, 'native.db')],
                                { encoding: 'utf8' }).split('\n').find((l) => l.startsWith('run 1:'));
    const fresh = await t.launchBrowser(path.join(work, 'profile-bot'));
    try {
      const bot = await t.openPage(fresh, 270, 480);
      await bot.goto(site.url + '?autoplay&fixed-step&seed=7&runs=1&mistakes=0.1', { waitUntil: 'load' });
      const line = await t.waitFor('the bot\'s run', () => bot.lines.find((l) => l.startsWith('run 1:')), 240000, 200);
      check(line === native, 'the bot\'s run in the page is the native build\'s', line + ' / ' + native);
    } finally {
      await fresh.close();
    }
  } finally {
    await browser.close();
    scores.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'page test: all passed' : 'page test: ' + failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log('FAILED: ' + (e.stack || e));
  process.exit(1);
});
