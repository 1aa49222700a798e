// The browser build against our own game server, as a new player meets it: the page at 540x960 with
// touch and ?services= pointing at driftrails-server on 127.0.0.1 (SQLite in a temporary folder).
// The first start makes an account, RANKS shows the board (a friend's track is on it), the daily
// card shows the day's board (with the friend's verified run, played by the desktop autopilot), the server stopped leaves RANKS with its offline message, and the
// server restarted on the same file brings the board back. Screenshots go to build/web/screenshots/.
//
// Needs build/web/site (scripts/build-web), build/release/server/driftrails-server (and the desktop
// game beside it for the friend's daily run) and Debian's chromium; run with `node --test` here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { readPixels } from './look.mjs';
import { waitFor } from './page.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const site = process.env.DRIFT_WEB_SITE || join(repo, 'build', 'web', 'site');
const serverProgram = process.env.DRIFT_SERVER || join(repo, 'build', 'release', 'server', 'driftrails-server');
const desktopGame = join(dirname(serverProgram), '..', 'game', 'driftrails'); // the same build's game
const shots = join(repo, 'build', 'web', 'screenshots');
const SEED = 3;
const PAGE = { width: 540, height: 960, hasTouch: true, isMobile: true };
// From `driftrails --window 540x960 --ui-dump` (CSS pixels at this size).
const ACCEPT = { x: 270, y: 618 }; // the privacy dialog's accept button
const RANKS = { x: 477, y: 900 }; // the garage's RANKS button
const RANKS_OK = { x: 270, y: 785 }; // the leaderboard panel's OK
const DAILY = { x: 102, y: 117 }; // the garage's DAILY button
const DAILY_BACK = { x: 150, y: 612 }; // the daily card's BACK
const FRIEND = 'Rival';
const FRIEND_TRACK = 7;

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const logCount = (line) => `window.Module && Module.driftLog ? Module.driftLog.filter(l => l.includes(${JSON.stringify(line)})).length : 0`;
const logHas = (line) => `(${logCount(line)}) > 0`;

function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.on('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// driftrails-server on 127.0.0.1:port, up once it says it is listening; its output lines are kept.
async function startServer(db, port, siteOrigin) {
  const proc = spawn(serverProgram, ['--db', `sqlite:${db}`, '--listen', `127.0.0.1:${port}`, '--cors-origin', siteOrigin],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const server = { proc, lines: [], exited: false };
  let rest = '';
  const take = (chunk) => {
    const parts = (rest + chunk).split('\n');
    rest = parts.pop();
    server.lines.push(...parts);
  };
  proc.stdout.setEncoding('utf8').on('data', take);
  proc.stderr.setEncoding('utf8').on('data', take);
  server.done = new Promise((ok) => proc.on('exit', () => { server.exited = true; ok(); }));
  const up = () => server.lines.some((l) => l.includes('listening'));
  for (let i = 0; i < 100 && !server.exited && !up(); i++) await sleep(100);
  if (!up()) {
    await stopServer(server);
    assert.fail(`the server did not come up on ${port}:\n${server.lines.join('\n')}`);
  }
  return server;
}

async function stopServer(server) {
  if (server.exited) return;
  server.proc.kill('SIGTERM');
  await Promise.race([server.done, sleep(5000)]);
  if (!server.exited) {
    server.proc.kill('SIGKILL');
    await server.done;
  }
}

// Until the server's log has a line matching `re` after its first `from` lines (bounded).
async function waitForServerLine(server, re, from, what) {
  for (let i = 0; i < 100; i++) {
    if (server.lines.slice(from).some((l) => re.test(l))) return server.lines.slice(from).find((l) => re.test(l));
    await sleep(100);
  }
  throw new Error(`the server never logged ${what}; its last lines:\n${server.lines.slice(-10).join('\n')}`);
}

async function call(base, method, path, token, body) {
  const r = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined || Buffer.isBuffer(body) ? body : JSON.stringify(body),
  });
  return { status: r.status, body: await r.json().catch(() => null) };
}

async function shot(page, name) {
  return Buffer.from(await page.screenshot({ path: join(shots, name + '.png') }));
}

// How many pixel rows between y0 and y1 carry light text across the leaderboard panel (white on its
// dark blue), read on the viewer page (it decodes the PNGs). The friend's row and the status message
// stand at different heights.
async function lightRows(viewer, png, y0, y1) {
  return readPixels(viewer, png, (px, c, y0, y1) => {
    let rows = 0;
    for (let y = y0; y < y1; y++) {
      let n = 0;
      for (let x = 60; x < 480; x++) {
        const i = (y * c.width + x) * 4;
        if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200) n++;
      }
      if (n >= 6) rows++;
    }
    return rows;
  }, y0, y1);
}

// What the panel shows: rows in the first entry's place, and rows of the status message below it.
async function panel(viewer, png) {
  return { entry: await lightRows(viewer, png, 255, 300), status: await lightRows(viewer, png, 300, 720) };
}

const accepted = `(() => { try { return new TextDecoder().decode(FS.readFile('/data/prefs.sqlite3')).includes('"policyAccepted":true'); } catch (e) { return false; } })()`;

test('the browser build against our server: account, RANKS, the daily board, offline and back', {
  timeout: 300000,
  skip: !existsSync(serverProgram) && `no ${serverProgram}: build it with scripts/bootstrap release`,
}, async (t) => {
  assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/build-web`);
  mkdirSync(shots, { recursive: true });
  const dir = mkdtempSync(join(tmpdir(), 'driftrails-services-'));
  const profile = join(dir, 'chromium');
  const db = join(dir, 'x.sqlite3');
  const siteServer = await serve(site, 0);
  const siteOrigin = `http://127.0.0.1:${siteServer.address().port}`;
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  let server = await startServer(db, port, siteOrigin);
  let browser = null;
  t.after(async () => {
    if (browser) await browser.close();
    await stopServer(server);
    siteServer.close();
    rmSync(dir, { recursive: true, force: true });
  });

  // A friend already on the board, so RANKS has a row to show.
  const friend = await call(base, 'POST', '/v1/players', null, {});
  assert.equal(friend.status, 201);
  assert.equal((await call(base, 'PUT', '/v1/players/me', friend.body.token, { name: FRIEND })).status, 200);
  assert.equal((await call(base, 'POST', '/v1/leaderboards/TrackNum/scores', friend.body.token, { score: FRIEND_TRACK })).status, 200);
  // And with today's daily run (the desktop autopilot's, verified by the server), so the day's board has one too.
  const day = new Date().toISOString().slice(0, 10); // the game's day is the UTC date
  let friendRun = null;
  if (existsSync(desktopGame)) {
    const replays = join(dir, 'friend-replays');
    execFileSync(desktopGame, ['--headless', '--autoplay', '--daily', day, '--seed', '1', '--data-dir', join(dir, 'friend'), '--record', replays],
      { stdio: 'ignore', timeout: 120000 });
    const replay = readFileSync(join(replays, readdirSync(replays).find((f) => f.endsWith('.drr'))));
    friendRun = await call(base, 'POST', `/v1/daily/${day}/runs`, friend.body.token, replay);
    assert.equal(friendRun.status, 200, `the friend's daily run is verified: ${JSON.stringify(friendRun.body)}`);
  } else {
    t.diagnostic('no desktop build: the day\'s board is asked for without a friend\'s run on it');
  }

  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--disable-background-networking', '--no-first-run'],
  });
  const viewer = await browser.newPage(); // decodes screenshots; opened first (see look.mjs)
  const page = await browser.newPage();
  await page.bringToFront();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const failed = []; // calls to the game server that got no answer
  page.on('requestfailed', (r) => { if (r.url().startsWith(base)) failed.push(r.url()); });
  await page.setViewport(PAGE);
  await page.goto(`${siteOrigin}/?seed=${SEED}&services=${encodeURIComponent(base)}`);
  await waitFor(page, 'the garage', logHas('Loading garage scene is done!'), 120000);

  // First start: an account on the server, kept by the page.
  await waitFor(page, 'the new account', logHas('Game services: new account'), 30000);
  const accountLine = await page.evaluate(() => Module.driftLog.find((l) => l.includes('Game services: new account')));
  const player = accountLine.split(' ').pop();
  assert.notEqual(player, friend.body.player, 'the page has an account of its own');
  assert.equal(server.lines.filter((l) => /POST \/v1\/players 201/.test(l)).length, 2, 'the server made the friend\'s account and the page\'s');
  await waitFor(page, 'the sign-in', logHas('Game services signed in as ' + player), 30000);
  await sleep(1500);
  for (let i = 0; i < 5 && !(await page.evaluate(accepted)); i++) {
    await page.touchscreen.tap(ACCEPT.x, ACCEPT.y);
    await sleep(1500);
  }
  assert.ok(await page.evaluate(accepted), 'the privacy dialog is accepted');
  await shot(page, 'services-garage');

  // RANKS: the panel asks the server for the track board and shows the friend's entry, no message.
  const openRanks = async (times) => {
    const from = server.lines.length;
    await page.touchscreen.tap(RANKS.x, RANKS.y);
    await waitFor(page, 'the leaderboard screen', `(${logCount('Leaderboard screen requested')}) >= ${times}`, 10000);
    return from;
  };
  const boardLine = await waitForServerLine(server, /GET \/v1\/leaderboards\/TrackNum 200/, await openRanks(1), 'the board read');
  await sleep(1500); // the answer drawn
  const board = await panel(viewer, await shot(page, 'services-ranks'));
  assert.ok(board.entry >= 10 && board.status === 0, `the board shows the friend's entry and no message: ${JSON.stringify(board)}`);
  await page.touchscreen.tap(RANKS_OK.x, RANKS_OK.y);
  await sleep(1000);

  // DAILY: the card asks for the day's board.
  const from = server.lines.length;
  await page.touchscreen.tap(DAILY.x, DAILY.y);
  const dailyLine = await waitForServerLine(server, new RegExp(`GET /v1/daily/${day}/board 200`), from, 'the day\'s board read');
  await sleep(1500);
  const dailyEntry = await lightRows(viewer, await shot(page, 'services-daily'), 405, 440);
  if (friendRun) assert.ok(dailyEntry >= 10, `the day's board shows the friend's run (${dailyEntry} light rows)`);
  await page.touchscreen.tap(DAILY_BACK.x, DAILY_BACK.y);
  await sleep(1000);

  // The server stopped: RANKS reaches for it, gets no answer and says the game is offline (four
  // lines of message where the entries stood).
  await stopServer(server);
  const failedBefore = failed.length;
  await openRanks(2);
  for (let i = 0; i < 50 && failed.length === failedBefore; i++) await sleep(100);
  assert.ok(failed.length > failedBefore, 'the board read reached for the stopped server and got no answer');
  await sleep(1500);
  const offline = await panel(viewer, await shot(page, 'services-ranks-offline'));
  assert.ok(offline.entry === 0 && offline.status >= 50, `the panel shows the offline message, no entries: ${JSON.stringify(offline)}`);
  await page.touchscreen.tap(RANKS_OK.x, RANKS_OK.y);
  await sleep(1000);

  // Restarted on the same port and file: RANKS shows the board again, on the same account.
  server = await startServer(db, port, siteOrigin);
  await waitForServerLine(server, /GET \/v1\/leaderboards\/TrackNum 200/, await openRanks(3), 'the board read after the restart');
  await sleep(1500);
  const again = await panel(viewer, await shot(page, 'services-ranks-again'));
  assert.ok(again.entry >= 10 && again.status === 0, `the board is back: ${JSON.stringify(again)}`);
  assert.ok(!(await page.evaluate(logHas('Game services: the server no longer knows this account'))), 'the account survived the restart');

  assert.deepEqual(errors, [], 'no errors on the page');
  t.diagnostic(`account ${player}; ${boardLine.trim()}; ${dailyLine.trim()} (friend's run: ${friendRun ? JSON.stringify(friendRun.body) : 'none'}); light rows (entry/message) board ${board.entry}/${board.status}, offline ${offline.entry}/${offline.status}, back ${again.entry}/${again.status}`);
});
