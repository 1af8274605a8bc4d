// What the page's end-to-end test and benchmark share: a real score server on loopback that
// serves the page beside its leaderboard, Debian's Chromium in headless mode, and reading the
// game's state through the page.
'use strict';

const { spawn } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const CHROMIUM = '/usr/lib/chromium/chromium';

// Resolves when `test()` gives a true value (that value), rejects after `ms` with `what`.
async function waitFor(what, test, ms = 30000, every = 50) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, every));
  }
}

// columnhop-scores on a free loopback port, serving the page from `webRoot` beside its
// leaderboard (one origin, as the README hosts it); resolves to { url, stop }.
function startScoreServer(binary, dbPath, webRoot) {
  return new Promise((resolve, reject) => {
    // The page's runs in these tests carry no tickets: plain scores are taken as posted.
    const child = spawn(binary, ['--listen', '127.0.0.1:0', '--db', dbPath, '--rate-limit', '0',
                                 '--web-root', webRoot, '--accept-unverified'],
                        { stdio: ['ignore', 'ignore', 'pipe'] });
    let seen = '';
    const timer = setTimeout(() => { child.kill(); reject(new Error('score server did not start: ' + seen)); }, 20000);
    child.stderr.on('data', (d) => {
      seen += d;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[1], stop: () => child.kill('SIGTERM'), process: child });
      }
    });
    child.on('exit', (code) => reject(new Error('score server ended (' + code + '): ' + seen)));
  });
}

// Chromium refuses to start as root with its sandbox on; anyone else keeps it.
const rootOnly = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];

// Headless Chromium drawing WebGL2 with SwiftShader, a profile of its own (kept across reloads),
// and none of the browser's own traffic to the outside.
async function launchBrowser(profileDir) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profileDir,
    args: [...rootOnly, '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
           '--autoplay-policy=user-gesture-required', '--no-first-run', '--disable-sync',
           '--disable-background-networking', '--disable-component-update'],
  });
}

// A phone-shaped page (touch, no mouse) whose console lines are kept in `page.lines`.
async function openPage(browser, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror: ' + e.message));
  return page;
}

// Scenario lines run in the game (ScenarioRunner.h); what they printed, or null before the
// game runs. A bad line throws.
async function scenario(page, lines) {
  const text = await page.evaluate((script) => {
    if (!window.Module || !Module.calledRun) return null;
    return Module.ccall('ch_web_scenario', 'string', ['string'], [script]);
  }, lines.map((l) => JSON.stringify(l)).join('\n'));
  if (text !== null && text.startsWith('error: ')) throw new Error(text);
  return text;
}

// The scenario runner's snapshot of the named objects, read from the running game.
async function snapshot(page, names) {
  const text = await scenario(page, [{ snapshot: names }]);
  return text === null ? null : JSON.parse(text);
}

// A canvas point (1080 x 1920 units, origin at the centre, +y up) in page pixels, for a page
// whose viewport is the canvas's shape.
function pagePoint(page, x, y) {
  const v = page.viewport();
  return { x: v.width / 2 + (x / 1080) * v.width, y: v.height / 2 - (y / 1920) * v.height };
}

async function tap(page, x, y) {
  const p = pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

module.exports = { waitFor, startScoreServer, launchBrowser, openPage, scenario, snapshot,
                   pagePoint, tap };
