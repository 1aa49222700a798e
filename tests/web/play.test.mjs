// Plays the browser build in headless chromium the way a phone player does: the page loads at
// 540x960 with touch, a tap starts the ride, taps swap sides, and a reload keeps the progress.
// Screenshots go to build/web/screenshots/; load times and frame rates are printed.
//
// Needs build/web/site (scripts/build-web) and Debian's chromium; run with `node --test` here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { waitFor, logHas } from './page.mjs';
import { serve } from './serve.mjs';
import { claimButton, look, shareRow } from './look.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const site = process.env.DRIFT_WEB_SITE || join(repo, 'build', 'web', 'site');
const shots = join(repo, 'build', 'web', 'screenshots');
const desktopGame = join(repo, 'build', 'release', 'game', 'driftrails');
const SEED = 3;
const TAP = { x: 270, y: 700 }; // the steering area, below the interface
const ACCEPT = { x: 270, y: 618 }; // the privacy dialog's accept button
const RIDE = { x: 270, y: 900 }; // the garage's ride button
const OK = { x: 270, y: 610 }; // a message's OK button

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Screenshots until the car is clearly on a side the predicate accepts (or 4 s have passed); the last look.
async function waitForSide(viewer, page, name, accept) {
  const until = Date.now() + 4000;
  let seen;
  do {
    seen = await look(viewer, await shot(page, name));
    if (Math.abs(seen.offset) < 30) seen.side = 0; // near the centre line: on neither side yet
    if (accept(seen.side)) break;
  } while (Date.now() < until);
  return seen;
}

// Screenshots until the road shows (the loading screen has lifted).
async function waitForRoad(viewer, page, name) {
  let png, seen;
  for (let i = 0; i < 80 && !(seen && seen.car && seen.line !== null); i++) {
    await sleep(250);
    png = await shot(page, name);
    seen = await look(viewer, png);
  }
  return { png, seen };
}

// Headless chromium with software WebGL, as the tests play the game; sound waits for a gesture as on a phone.
function launchChromium(userDataDir) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
  });
}

async function shot(page, name) {
  const png = await page.screenshot({ path: join(shots, name + '.png') });
  return Buffer.from(png);
}

// Frames the page draws per second over `ms`, counted on the browser's animation frames (the game's
// loop runs on them, so a slow game frame slows these too).
async function framesPerSecond(page, ms) {
  return page.evaluate((ms) => new Promise((ok) => {
    let frames = 0;
    const start = performance.now();
    const tick = (now) => {
      frames++;
      if (now - start < ms) requestAnimationFrame(tick);
      else ok((frames * 1000) / (now - start));
    };
    requestAnimationFrame(tick);
  }), ms);
}

// The stored preferences (file bytes of the game's database), read through the page's file system.
async function readPrefs(page) {
  const bytes = await page.evaluate(() => Array.from(FS.readFile('/data/prefs.sqlite3')));
  return Buffer.from(bytes);
}

function saveFile(dir, name, bytes) {
  const file = join(dir, name + '.sqlite3');
  writeFileSync(file, bytes);
  return file;
}

// Share of bytes that differ between two screenshots of the same size (a rough picture change).
function difference(a, b) {
  const n = Math.min(a.length, b.length);
  let d = Math.abs(a.length - b.length);
  for (let i = 0; i < n; i += 16) if (a[i] !== b[i]) d += 16;
  return d / Math.max(a.length, b.length);
}

function recordsOf(dbFile) {
  const out = execFileSync('sqlite3', ['-json', dbFile, 'select key, kind, value from prefs order by key'], { encoding: 'utf8' });
  return Object.fromEntries((out.trim() ? JSON.parse(out) : []).map((r) => [r.key, r.value]));
}

test('the browser build plays: garage, ride, swaps, result, progress kept over a reload', { timeout: 240000 }, async (t) => {
  assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/build-web`);
  mkdirSync(shots, { recursive: true });
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const profile = mkdtempSync(join(tmpdir(), 'driftrails-chromium-'));
  const browser = await launchChromium(profile);
  t.after(async () => {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  });

  const viewer = await browser.newPage(); // reads the screenshots; opened first, see look()
  const page = await browser.newPage();
  await page.bringToFront();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const clipboardNotes = [];
  page.on('console', (m) => { if (m.text().includes('clipboard')) clipboardNotes.push(m.text()); });
  await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true });
  await page.goto(url);

  await waitFor(page, 'the first frame', 'window.Module && Module.driftTimes && Module.driftTimes.firstFrame', 60000);
  await waitFor(page, 'the garage', logHas('Loading garage scene is done!'), 60000);
  const garageMs = await page.evaluate(() => performance.now());
  const firstFrameMs = await page.evaluate(() => Module.driftTimes.firstFrame);
  // The garage comes up, with the privacy dialog a new player answers first.
  await sleep(2000);
  await shot(page, 'garage');

  // What a first start stores is what the desktop build stores for the same seed, byte for byte.
  await waitFor(page, 'the first save in browser storage', 'Module.driftSaves.synced > 0 && !Module.driftSaves.pending', 20000);
  const firstStart = recordsOf(saveFile(profile, 'first-start', await readPrefs(page)));
  assert.ok(firstStart.user_saved_data && firstStart.currentTrackGeneratedData, 'the save and road records are stored');
  if (existsSync(desktopGame)) {
    const dir = mkdtempSync(join(tmpdir(), 'driftrails-desktop-'));
    try {
      execFileSync(desktopGame, ['--headless', '--frames', '300', '--seed', String(SEED), '--data-dir', dir], { stdio: 'ignore' });
      const desktop = recordsOf(join(dir, 'prefs.sqlite3'));
      assert.equal(firstStart.user_saved_data, desktop.user_saved_data, 'save record: web and desktop agree');
      assert.equal(firstStart.currentTrackGeneratedData, desktop.currentTrackGeneratedData, 'road record: web and desktop agree');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  } else {
    t.diagnostic('no desktop build: the records were not compared with it');
  }

  // Accept, then a tap on the ride button rides off: the car drifts to one side. Each further tap
  // swings it to the other side; the next tap follows as soon as the swing shows, as a player's
  // would, before the car reaches the wall.
  await page.touchscreen.tap(ACCEPT.x, ACCEPT.y);
  await sleep(1000);
  await shot(page, 'garage-accepted');
  assert.ok(await page.evaluate(logHas('Audio output: SDL device')), 'the sound goes to the browser\'s audio');
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.equal(audio, 'running', 'the sound plays once the player has touched the page');
  await page.touchscreen.tap(RIDE.x, RIDE.y);
  let seen = await waitForSide(viewer, page, 'race-start', (side) => side !== 0);
  assert.ok(seen.side !== 0, `the car drifts to a side: ${JSON.stringify(seen)}`);
  for (const name of ['race-swapped', 'race-swapped-back']) {
    await page.touchscreen.tap(TAP.x, TAP.y);
    const next = await waitForSide(viewer, page, name, (side) => side === -seen.side);
    assert.equal(next.side, -seen.side, `a tap swaps sides: ${JSON.stringify(seen)} then ${JSON.stringify(next)}`);
    seen = next;
  }
  const raceFps = await framesPerSecond(page, 4000);
  await shot(page, 'race');

  // On to the finish, swapping whenever the swing shows.
  const finished = logHas('OnPlayerFinished!!!');
  for (let i = 0; i < 80 && !(await page.evaluate(finished)); i++) {
    await page.touchscreen.tap(TAP.x, TAP.y);
    const next = await waitForSide(viewer, page, 'race', (side) => side !== 0 && side !== seen.side);
    if (next.side !== 0) seen = next;
  }
  assert.ok(await page.evaluate(finished), 'the race reaches its end');
  await sleep(2500);
  const result = await shot(page, 'result');
  // COPY puts the run on the page's clipboard as a share code; PASTE of a campaign race's code is
  // refused (only today's daily challenge is taken), with a message that closes on OK.
  await browser.defaultBrowserContext().overridePermissions(new URL(url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const row = await shareRow(viewer, result, 140);
  assert.ok(row !== null, 'the result screen shows its COPY and PASTE buttons');
  await page.touchscreen.tap(170, row);
  await waitFor(page, 'the run code copied', logHas('Run code copied'), 10000);
  // The write is a promise of its own: the text is there once it settles.
  let code = '';
  for (let i = 0; i < 50 && !code; i++) {
    code = await page.evaluate(() => navigator.clipboard.readText().catch((e) => 'read failed: ' + e));
    if (!code) await sleep(100);
  }
  assert.match(code, /^DRR1-[A-Za-z0-9_-]+$/, `the browser's clipboard holds the run code (${clipboardNotes.join('; ')})`);
  await page.touchscreen.tap(370, row);
  await waitFor(page, 'the pasted code refused', logHas('Run code refused: not-daily'), 10000);
  await shot(page, 'result-paste-refused');
  await page.touchscreen.tap(OK.x, OK.y);
  await sleep(800);
  t.diagnostic(`share code from the browser: ${code.length} characters`);
  // The claim button stands where the race's outcome puts it (the window fits what it shows).
  const claim = await claimButton(viewer, await shot(page, 'result-claim'));
  assert.ok(claim, 'the result screen shows its claim button');
  await page.touchscreen.tap(claim.x * 540, claim.y * 960);
  await waitFor(page, 'the race reward', logHas('Race reward paid'), 20000);
  await sleep(2500);
  await shot(page, 'garage-after-race');
  // The race just played in the browser, on its real frame times and taps, re-simulates natively.
  const replay = await page.evaluate(() => Array.from(FS.readFile('/data/replays/track-1-last-1.drr')));
  assert.ok(replay.length > 100, 'the browser kept a replay of the race');
  if (existsSync(desktopGame)) {
    const dir = mkdtempSync(join(tmpdir(), 'driftrails-replay-'));
    try {
      const file = join(dir, 'browser.drr');
      writeFileSync(file, Buffer.from(replay));
      const out = execFileSync(desktopGame, ['--headless', '--replay', file, '--data-dir', join(dir, 'data')], { encoding: 'utf8' });
      const lines = out.trim().split('\n');
      t.diagnostic(`browser replay (${replay.length} bytes) on the desktop build: ${lines[lines.length - 1]}`);
      assert.equal(lines[lines.length - 1], '{"replay":"match"}', 'the browser\'s race replays to the same result on the desktop build');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }

  // The progress reaches the browser's storage and comes back after a reload.
  await waitFor(page, 'the saves in browser storage', 'Module.driftSaves.synced > 1 && !Module.driftSaves.pending', 20000);
  const afterRace = recordsOf(saveFile(profile, 'after-race', await readPrefs(page)));
  assert.match(afterRace.user_saved_data, /"policyAccepted":true/, 'the accepted privacy dialog is in the record');
  assert.ok(JSON.parse(afterRace.user_saved_data).hardMoney > JSON.parse(firstStart.user_saved_data).hardMoney,
    'the claimed gems are in the record');
  await page.reload();
  await waitFor(page, 'the garage after the reload', logHas('Loading garage scene is done!'), 60000);
  const reloadLog = await page.evaluate(() => Module.driftLog.join('\n'));
  assert.ok(!reloadLog.includes('Track 1 generated'), 'the stored road is ridden again, not generated anew');
  const reloaded = recordsOf(saveFile(profile, 'reloaded', await readPrefs(page)));
  assert.equal(reloaded.user_saved_data, afterRace.user_saved_data, 'the save record survives the reload');
  await sleep(2000);
  const home = await shot(page, 'garage-after-reload');

  // The browser's back button is the phone's back key (in the garage it asks whether to quit), and
  // the player stays on the page.
  await page.goBack();
  await sleep(1000);
  const asked = await shot(page, 'back-in-garage');
  assert.ok(difference(home, asked) > 0.02 || !home.equals(asked), 'the back button reaches the game');
  assert.ok(page.url().startsWith(url.split('?')[0]), 'the back button keeps the player on the page');

  assert.deepEqual(errors, [], 'no errors on the page');
  const fmt = (v) => v.toFixed(0);
  console.log(`web: first frame ${fmt(firstFrameMs)} ms, garage ${fmt(garageMs)} ms, race ${raceFps.toFixed(1)} fps (headless chromium)`);
});

test('the daily road is the same in the browser as on the desktop, and a daily run from the browser replays there', { timeout: 300000 }, async (t) => {
  if (!existsSync(desktopGame)) {
    t.skip('needs the desktop build (build/release)');
    return;
  }
  const DAY = '2027-01-03';
  const dir = mkdtempSync(join(tmpdir(), 'driftrails-daily-'));
  const server = await serve(site, 0);
  const profile = join(dir, 'chromium');
  const browser = await launchChromium(profile);
  t.after(async () => {
    await browser.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  });
  const summaryOf = (lines) => lines.map((l) => l.trim()).filter((l) => l.startsWith('{') && l.includes('"mode":"Daily"')).map((l) => JSON.parse(l))[0];
  const desktop = summaryOf(execFileSync(desktopGame, ['--headless', '--autoplay', '--daily', DAY, '--seed', '1', '--data-dir', join(dir, 'desktop')], { encoding: 'utf8' }).split('\n'));
  assert.ok(desktop && desktop.road, 'the desktop plays the daily challenge');

  // The browser's autopilot plays the same day's challenge on its own seed and real frame times.
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true });
  await page.goto(`http://127.0.0.1:${server.address().port}/?seed=2&daily=${DAY}&autoplay=1`);
  await waitFor(page, 'the daily race summary', logHas('"mode":"Daily"'), 240000);
  const web = summaryOf(await page.evaluate(() => Module.driftLog));
  t.diagnostic(`daily ${DAY}: road ${web.road} in the browser, ${desktop.road} on the desktop`);
  assert.equal(web.road, desktop.road, 'the same road for the same day in both builds');

  const name = (await page.evaluate(() => FS.readdir('/data/replays'))).find((f) => /^daily-[0-9]+-last-1\.drr$/.test(f));
  assert.ok(name, 'the browser kept the daily run');
  const file = join(dir, name);
  writeFileSync(file, Buffer.from(await page.evaluate((n) => Array.from(FS.readFile('/data/replays/' + n)), name)));
  const out = execFileSync(desktopGame, ['--headless', '--replay', file, '--data-dir', join(dir, 'replay')], { encoding: 'utf8' }).trim().split('\n');
  t.diagnostic(`the browser's daily run on the desktop build: ${out[out.length - 1]}`);
  assert.equal(out[out.length - 1], '{"replay":"match"}');
});

test('a browser without WebGL 2 gets a clear message instead of the game', { timeout: 60000 }, async (t) => {
  const server = await serve(site, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-webgl', '--disable-3d-apis'],
  });
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const text = await page.$eval('#message', (m) => m.textContent);
  assert.match(text, /needs WebGL 2/);
  assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', 'the game is not even downloaded');
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, 'no-webgl2.png') });
});

test('the web build writes the same float texts as the desktop build', { timeout: 120000 }, (t) => {
  const desktop = join(repo, 'build', 'release', 'tests', 'float_text_dump');
  const web = join(repo, 'build', 'web', 'web', 'float_text_dump.js');
  if (!existsSync(desktop) || !existsSync(web)) {
    t.skip('needs both builds of float_text_dump');
    return;
  }
  const run = (cmd, args) => execFileSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
  const a = run(desktop, []).split('\n');
  const b = run(process.execPath, [web]).split('\n');
  assert.ok(a.length > 50000, `a real sample: ${a.length} lines`);
  const first = a.findIndex((line, i) => line !== b[i]);
  assert.equal(first, -1, `line ${first + 1}: desktop "${a[first]}" vs web "${b[first]}"`);
  assert.equal(a.length, b.length);
});
