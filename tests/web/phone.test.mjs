// The browser build as an app on a phone: a 390x844 page at device pixel ratio 3 with touch. It
// draws at more than twice the CSS pixels, installs (no installability errors), plays a race by
// taps to its result (the car's hits reach navigator.vibrate), pauses when the page is hidden, keeps progress
// over a reload, starts and plays offline, and picks up a second deployment after one reload
// without mixing files. Prints what a first and a second visit download, load times at
// 10 Mbit/s with 60 ms round trips, and frame rates at ratio 1, 2 and 3 (software rendering).
//
// Needs build/web/site (scripts/build-web) and Debian's chromium; run with `node --test` here.
// DRIFT_WEB_FPS_SECONDS=30 also measures frame rates, 30 s a ratio (off by default: it adds two minutes).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { waitFor, logHas } from './page.mjs';
import { serve } from './serve.mjs';
import { claimButton, look } from './look.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const builtSite = process.env.DRIFT_WEB_SITE || join(repo, 'build', 'web', 'site');
const shots = join(repo, 'build', 'web', 'screenshots');
const SEED = 3;
// From `driftrails --window 390x844 --ui-dump` (CSS pixels, the page's own size).
const ACCEPT = { x: 195, y: 523 };
const RIDE = { x: 195, y: 800 };
const STEER = { x: 195, y: 560 };
const RESUME = { x: 195, y: 471 }; // the pause panel's resume button
const OFFER_CLOSE = { x: 350, y: 267 }; // the starter-car offer's ×
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const FPS_SECONDS = Number(process.env.DRIFT_WEB_FPS_SECONDS ?? 0);

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const kb = (n) => (n / 1024).toFixed(0) + ' KB';

async function launch(t) {
  const profile = mkdtempSync(join(tmpdir(), 'driftrails-phone-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
  });
  t.after(async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  });
  return browser;
}

// The game's page at phone size, with navigator.vibrate counted.
async function phonePage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.driftVibrations = 0;
    const real = navigator.vibrate ? navigator.vibrate.bind(navigator) : () => true;
    navigator.vibrate = (pattern) => { window.driftVibrations++; return real(pattern); };
  });
  await page.setViewport(PHONE);
  return page;
}

const accepted = `(() => { try { return new TextDecoder().decode(FS.readFile('/data/prefs.sqlite3')).includes('"policyAccepted":true'); } catch (e) { return false; } })()`;

// Taps the privacy dialog's accept button until the record says so (the dialog may still be coming in).
async function accept(page) {
  for (let i = 0; i < 5 && !(await page.evaluate(accepted)); i++) {
    await page.touchscreen.tap(ACCEPT.x, ACCEPT.y);
    await sleep(1500);
  }
  return page.evaluate(accepted);
}

async function rideUntilTheCarShows(viewer, page, name) {
  await page.touchscreen.tap(RIDE.x, RIDE.y);
  for (let i = 0; i < 40; i++) {
    await sleep(250);
    const seen = await look(viewer, Buffer.from(await page.screenshot({ path: join(shots, name + '.png') })));
    if (seen.car && seen.line !== null && Math.abs(seen.offset) > 30) return seen;
  }
  return null;
}

// Closes the starter-car offer on its ×, as a player would: done when the garage behind it is no
// longer dimmed (the red car shows again).
async function closeTheCarOffer(viewer, page) {
  for (let i = 0; i < 3; i++) {
    await page.touchscreen.tap(OFFER_CLOSE.x, OFFER_CLOSE.y);
    for (let j = 0; j < 8; j++) {
      await sleep(250);
      const seen = await look(viewer, Buffer.from(await page.screenshot({ path: join(shots, 'phone-offline-offer.png') })));
      if (seen.car) return true;
    }
  }
  return false;
}

test('the phone app: sharp, installable, plays a race by taps to its result, pauses hidden, works offline, updates cleanly', { timeout: 420000 }, async (t) => {
  mkdirSync(shots, { recursive: true });
  const site = mkdtempSync(join(tmpdir(), 'driftrails-site-')); // deployments change it
  cpSync(builtSite, site, { recursive: true });
  t.after(() => rmSync(site, { recursive: true, force: true }));
  let visit = new Map(); // path -> bytes sent in this visit
  const server = await serve(site, 0, { onSent: (path, status, bytes) => visit.set(path, (visit.get(path) || 0) + bytes) });
  t.after(() => server.close());
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const browser = await launch(t);
  const viewer = await browser.newPage(); // reads screenshots; opened first (see look.mjs)
  const page = await phonePage(browser);
  await page.bringToFront();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const cdp = await page.createCDPSession();

  // First visit at 10 Mbit/s with 60 ms round trips.
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 60, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 });
  await page.goto(url);
  await waitFor(page, 'the first frame', 'window.Module && Module.driftTimes && Module.driftTimes.firstFrame', 120000);
  await waitFor(page, 'the garage', logHas('Loading garage scene is done!'), 120000);
  const slowGarage = await page.evaluate(() => performance.now());
  const slowFirstFrame = await page.evaluate(() => Module.driftTimes.firstFrame);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const firstVisit = visit;
  visit = new Map();

  // Sharp: the backing canvas has at least twice the CSS pixels along each side.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, ratio: devicePixelRatio };
  });
  assert.ok(canvas.w >= 2 * canvas.cssW && canvas.h >= 2 * canvas.cssH, `backing canvas ${JSON.stringify(canvas)}`);
  assert.ok(await page.evaluate(logHas(`Window ${canvas.w}x${canvas.h}`)), 'the game draws at the backing size');

  // Installable.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'no installability errors');

  // A race by taps: the privacy dialog, the ride button, then swaps until the car is hit.
  await sleep(1500);
  assert.ok(await accept(page), 'the privacy dialog is accepted');
  assert.ok(await rideUntilTheCarShows(viewer, page, 'phone-race'), 'the race starts on a tap');
  for (let i = 0; i < 60 && !(await page.evaluate(() => window.driftVibrations > 0)); i++) {
    await page.touchscreen.tap(STEER.x, STEER.y);
    await sleep(i % 3 === 0 ? 300 : 900);
  }
  assert.ok(await page.evaluate(() => window.driftVibrations > 0), 'a hit reaches navigator.vibrate');
  assert.ok(!(await page.evaluate(logHas('(desktop)'))), 'no desktop stand-in services in the browser');

  // Hidden mid-race (another tab in front): the race pauses.
  assert.ok(!(await page.evaluate(logHas('SetPause True'))), 'not paused before');
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(1500);
  await page.bringToFront();
  await waitFor(page, 'the pause after the page was hidden', logHas('SetPause True'), 10000);
  await page.screenshot({ path: join(shots, 'phone-paused.png') });
  await other.close();

  // Resumed, on to the end of the race (the finish or a wreck) by taps, and the result screen's
  // claim button, found on the screenshot, takes the reward.
  await page.touchscreen.tap(RESUME.x, RESUME.y);
  await waitFor(page, 'the race resumed', `(() => { const p = Module.driftLog.filter(l => l.includes('SetPause ')); return p[p.length - 1].includes('False'); })()`, 10000);
  const finished = logHas('OnPlayerFinished!!!');
  for (let i = 0; i < 150 && !(await page.evaluate(finished)); i++) {
    await page.touchscreen.tap(STEER.x, STEER.y);
    await sleep(i % 3 === 0 ? 300 : 900);
  }
  assert.ok(await page.evaluate(finished), 'the race reaches its end');
  let claim = null;
  for (let i = 0; i < 20 && !claim; i++) {
    await sleep(500);
    claim = await claimButton(viewer, Buffer.from(await page.screenshot({ path: join(shots, 'phone-result.png') })));
  }
  assert.ok(claim, 'the result screen shows its claim button');
  const profileCopies = mkdtempSync(join(tmpdir(), 'driftrails-prefs-'));
  t.after(() => rmSync(profileCopies, { recursive: true, force: true }));
  const record = async () => { // read with sqlite3 from a copy of the page's store
    const file = join(profileCopies, 'prefs.sqlite3');
    writeFileSync(file, Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/data/prefs.sqlite3')))));
    const out = execFileSync('sqlite3', [file, "select value from prefs where key = 'user_saved_data'"], { encoding: 'utf8' });
    rmSync(file);
    return JSON.parse(out);
  };
  const gems = async () => (await record()).hardMoney;
  const gemsBefore = await gems();
  const syncedBefore = await page.evaluate(() => Module.driftSaves.synced);
  await page.touchscreen.tap(claim.x * PHONE.width, claim.y * PHONE.height);
  await waitFor(page, 'the race reward', logHas('Race reward paid'), 20000);
  await waitFor(page, 'the reward in browser storage', `Module.driftSaves.synced > ${syncedBefore} && !Module.driftSaves.pending`, 20000);
  const gemsAfterRace = await gems();
  assert.ok(gemsAfterRace > gemsBefore, `the claimed gems are in the record (${gemsBefore} -> ${gemsAfterRace})`);

  // Progress kept over a reload (the accepted privacy dialog, the gems), the second visit mostly from cache.
  await waitFor(page, 'the saves in browser storage', 'Module.driftSaves.synced > 0 && !Module.driftSaves.pending', 20000);
  await page.reload();
  await waitFor(page, 'the garage after the reload', logHas('Loading garage scene is done!'), 60000);
  assert.ok(await page.evaluate(accepted), 'the accepted privacy dialog is still in the record');
  assert.equal(await gems(), gemsAfterRace, 'the claimed gems are still in the record');
  const secondVisit = visit;
  visit = new Map();

  // Offline: the page and the game come from the worker's cache, and a race plays.
  await page.setOfflineMode(true);
  await page.reload();
  await waitFor(page, 'the garage offline', logHas('Loading garage scene is done!'), 60000);
  await sleep(1500);
  // A finished first race moved the player on to track 2, where every visit to the garage opens
  // with the starter-car offer over the ride button.
  if ((await record()).currentTrack === 2) {
    await waitFor(page, 'the starter-car offer', logHas('Starter car offered on track 2'), 10000);
    assert.ok(await closeTheCarOffer(viewer, page), 'the starter-car offer closes on its ×');
  }
  assert.ok(await rideUntilTheCarShows(viewer, page, 'phone-offline-race'), 'a race plays offline');
  await page.setOfflineMode(false);

  // A second deployment of a changed build: one reload brings the whole new build, nothing old.
  const oldVersion = readFileSync(join(site, 'version.txt'), 'utf8').trim();
  appendFileSync(join(site, 'driftrails.js'), '\n// the second deployment\n');
  execFileSync(process.execPath, [join(repo, 'web', 'stamp.mjs'), site, join(repo, 'web')]);
  const newVersion = readFileSync(join(site, 'version.txt'), 'utf8').trim();
  assert.notEqual(newVersion, oldVersion);
  await page.reload();
  await waitFor(page, 'the garage of the new build', logHas('Loading garage scene is done!'), 60000);
  const loaded = await page.evaluate(() => ({
    version: document.querySelector('meta[name=driftrails-version]').content,
    files: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)
      .concat([...document.scripts].map((s) => s.src && new URL(s.src).pathname).filter(Boolean)),
  }));
  assert.equal(loaded.version, newVersion, 'the page is the new build');
  const named = JSON.parse(/var FILES = (\{[^}]*\})/.exec(readFileSync(join(site, 'index.html'), 'utf8'))[1]);
  for (const f of loaded.files.filter((f) => /driftrails\./.test(f)))
    assert.ok(Object.values(named).includes(f.slice(1)), `${f} is of the new build (${JSON.stringify(named)})`);
  // The new worker takes over and the old build's cache goes.
  const cachesNow = async () => page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return { keys: await caches.keys(), active: r && r.active && r.active.state, waiting: !!(r && r.waiting), installing: !!(r && r.installing) };
  });
  let state;
  for (let i = 0; i < 60; i++) {
    state = await cachesNow();
    if (state.keys.length === 1 && state.keys[0] === `driftrails-${newVersion}`) break;
    if (i === 10) await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && r.update()));
    await sleep(500);
  }
  assert.deepEqual(state.keys, [`driftrails-${newVersion}`], `only the new build's cache: ${JSON.stringify(state)}`);

  // Sideways, the page asks for the phone to be turned instead of showing a strip.
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width });
  await sleep(500);
  assert.equal(await page.$eval('#turn', (e) => getComputedStyle(e).display), 'flex', 'the turn-your-phone card shows');
  await page.screenshot({ path: join(shots, 'phone-landscape.png') });
  await page.setViewport(PHONE);
  await sleep(500);
  assert.equal(await page.$eval('#turn', (e) => getComputedStyle(e).display), 'none', 'upright, the game shows');

  assert.deepEqual(errors, [], 'no errors on the page');
  const total = (m) => [...m.values()].reduce((a, b) => a + b, 0);
  console.log('phone: first visit (gzip): ' + [...firstVisit].map(([p, b]) => `${p} ${kb(b)}`).join(', ') + `; total ${kb(total(firstVisit))}`);
  console.log(`phone: second visit ${kb(total(secondVisit))} (${[...secondVisit].map(([p, b]) => `${p} ${b} B`).join(', ')})`);
  console.log(`phone: at 10 Mbit/s, 60 ms: first frame ${slowFirstFrame.toFixed(0)} ms, garage ${slowGarage.toFixed(0)} ms`);
  console.log(`phone: canvas ${canvas.w}x${canvas.h} for ${canvas.cssW}x${canvas.cssH} CSS pixels at ratio ${canvas.ratio}`);
});

test('frame rate of a race at pixel ratio 1, 2 and 3 (software rendering)', { timeout: 600000, skip: FPS_SECONDS <= 0 }, async (t) => {
  const server = await serve(builtSite, 0);
  t.after(() => server.close());
  const browser = await launch(t);
  const viewer = await browser.newPage();
  const results = [];
  for (const ratio of [1, 2, 3]) {
    const page = await phonePage(browser);
    await page.setViewport({ ...PHONE, deviceScaleFactor: ratio });
    await page.bringToFront();
    // The cap lifted for the measurement, so ratio 3 draws at 3.
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=${SEED}&pixelratio=3`);
    await waitFor(page, 'the garage', logHas('Loading garage scene is done!'), 60000);
    await sleep(1500);
    await accept(page);
    await rideUntilTheCarShows(viewer, page, `phone-fps-${ratio}`);
    const size = await page.evaluate(() => document.getElementById('canvas').width + 'x' + document.getElementById('canvas').height);
    const fps = await page.evaluate((ms) => new Promise((ok) => {
      let frames = 0;
      const start = performance.now();
      const tick = (now) => { frames++; if (now - start < ms) requestAnimationFrame(tick); else ok(frames * 1000 / (now - start)); };
      requestAnimationFrame(tick);
    }), FPS_SECONDS * 1000);
    results.push(`ratio ${ratio} (${size}): ${fps.toFixed(1)} fps`);
    await page.close();
  }
  console.log(`phone: ${FPS_SECONDS} s of racing, SwiftShader: ${results.join(', ')}`);
});
