// What the browser tests share: Debian's chromium, headless, driven over the DevTools protocol
// with a phone's touch viewport; the stand-alone game server serving the site and its WebSocket
// on free ports of 127.0.0.1; and taps at the places the page says its controls are drawn.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const site = process.env.CRIB_SITE || path.join(__dirname, '..', '..', 'build-web', 'site');
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
const phoneLandscape = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium not found on PATH (bash scripts/deps-web.sh installs it)');
}

const serverProgram = process.env.CRIB_SERVER_PROGRAM ||
  path.join(__dirname, '..', '..', 'build-web', 'native', 'bin', 'cribbage-server');

// A port on 127.0.0.1 that nothing listens on at the moment.
function freePort() {
  return new Promise(function (resolve, reject) {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', function () {
      const port = probe.address().port;
      probe.close(function () { resolve(port); });
    });
  });
}

// The stand-alone game server on free ports of 127.0.0.1, serving the site and its WebSocket:
// resolves to { webPort, gamePort, httpPort, url, log, metrics(), stop() } once the site answers.
// `settings` adds to or replaces lines of its configuration.
async function startGameServer(settings = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'crib-server-'));
  const webPort = await freePort();
  const gamePort = await freePort();
  const httpPort = await freePort();
  // The admin interface answers only requests that carry the token of the run.
  const adminToken = require('crypto').randomBytes(16).toString('hex');
  const config = Object.assign({
    max_wait_time_for_opponent: 3, server_log_level: 2, game_server_port: gamePort, http_listen_port: httpPort,
    http_listen_address: '127.0.0.1', web_listen_port: webPort, web_listen_address: '127.0.0.1', web_root: site,
    admin_token: adminToken,
  }, settings);
  fs.writeFileSync(path.join(dir, 'serverconfig.conf'),
    Object.entries(config).map(function (e) { return e[0] + '=' + e[1]; }).join('\n') + '\n');
  const child = spawn(serverProgram, ['--config', path.join(dir, 'serverconfig.conf')],
    { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  const server = { webPort, gamePort, httpPort, url: 'http://127.0.0.1:' + webPort + '/', log: [] };
  const keep = function (chunk) { server.log.push(...String(chunk).split('\n').filter(Boolean)); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const ended = new Promise(function (resolve) { child.once('exit', resolve); });
  server.stop = async function () {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await ended;
    fs.rmSync(dir, { recursive: true, force: true });
  };
  server.metrics = async function () {
    const answer = await fetch('http://127.0.0.1:' + httpPort + '/metrics', { headers: { 'X-Admin-Token': adminToken } });
    return answer.text();
  };
  const end = Date.now() + 20000;
  for (;;) {
    if (child.exitCode !== null) throw new Error('the game server ended: ' + server.log.join('\n'));
    try {
      if ((await fetch(server.url)).ok) return server;
    } catch (e) { /* not listening yet */ }
    if (Date.now() > end) {
      await server.stop();
      throw new Error('the game server did not serve the site: ' + server.log.join('\n'));
    }
    await sleep(100);
  }
}

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'crib-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader'];
  // Chromium refuses to start as root with its sandbox on; a user's run keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async function () {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of the browser with the phone's viewport, its console kept for failure messages.
async function openPage(browser, url, viewport = phone) {
  const page = await browser.newPage();
  page.log = [];
  page.on('console', function (m) { page.log.push(m.text()); });
  page.on('pageerror', function (e) { page.log.push('pageerror: ' + e.message); });
  await page.setViewport(viewport);
  if (url) await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The app's probe, with every target's rectangle in the page's CSS pixels; null before it runs.
async function probe(page) {
  return page.evaluate(function () {
    if (!window.Module || !Module.calledRun) return null;
    const state = JSON.parse(Module.ccall('crib_probe', 'string', [], []));
    const box = Module.canvas.getBoundingClientRect();
    const sx = box.width / Math.max(1, state.frame[0]);
    const sy = box.height / Math.max(1, state.frame[1]);
    for (const t of state.targets) {
      t.x = box.left + t.x * sx; t.y = box.top + t.y * sy; t.w *= sx; t.h *= sy;
    }
    return state;
  });
}

async function waitFor(page, test, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const state = await probe(page);
    if (state && test(state)) return state;
    if (Date.now() > end) {
      throw new Error('timed out waiting for ' + what + '; last state ' + JSON.stringify(state) +
        '\npage log:\n' + page.log.slice(-20).join('\n'));
    }
    await new Promise(function (r) { setTimeout(r, 100); });
  }
}

// Until nothing has been drawn for a moment (what moves has come to rest), or at most `maxMs`:
// a turn's timer keeps drawing.
async function settle(page, quietMs = 600, maxMs = 3000) {
  const end = Date.now() + maxMs;
  let last = await probe(page);
  while (Date.now() < end) {
    await sleep(quietMs);
    const now = await probe(page);
    if (now.drawn === last.drawn) return now;
    last = now;
  }
  return last;
}

function find(state, kind, name) {
  return state.targets.find(function (t) { return t.kind === kind && (name === undefined || t.name === name); });
}

// A finger's tap at the middle of a target.
async function tap(page, target) {
  await page.touchscreen.tap(target.x + target.w / 2, target.y + target.h / 2);
}

// From the menu to the table by the entry `entry` ("Play online" unless told), answering what
// comes up first: the name a new player is asked for, and the OK of a notice.
async function startGame(page, name, entry) {
  const play = entry || 'Play online';
  await waitFor(page, function (s) { return find(s, 'button', play); }, 'the menu');
  let state = await settle(page);
  for (let step = 0; step < 8 && !state.table; ++step) {
    const box = find(state, 'edit');
    if (box && box.name !== name) {
      if (!box.flag) {
        await tap(page, box);
        await waitFor(page, function (s) { return find(s, 'edit') && find(s, 'edit').flag; }, 'the name box being edited');
      }
      await page.keyboard.type(name);
      await waitFor(page, function (s) { return find(s, 'edit') && find(s, 'edit').name === name; }, 'the typed name');
    } else if (find(state, 'item', 'OK')) {
      await tap(page, find(state, 'item', 'OK'));
    } else {
      await tap(page, find(state, 'button', play));
    }
    const before = JSON.stringify(state.targets);
    state = await waitFor(page, function (s) {
      return s.table || JSON.stringify(s.targets) !== before;
    }, 'an answer to the tap');
    state = await settle(page, 300);
  }
  if (!state.table) throw new Error('no table after eight taps; last state ' + JSON.stringify(state));
}

// The stages of a deal, as the table shows them.
const Stage = { CUT: 3, DEAL: 5, DISCARD: 6, START_CARD: 8, PEGGING: 9, SHOW_HAND: 14, SHOW_DEALER_HAND: 16,
  SHOW_CRIB: 18, GAME_OVER_PENDING: 19 };

function sleep(ms) {
  return new Promise(function (r) { setTimeout(r, ms); });
}

// Plays on from wherever the table is until a whole deal has been shown (the crib's show, and
// then the next deal or the game's end), tapping as a player does: the OK whenever it shows, the
// Throw button once the crib's cards are chosen, and a pulsing card in the cut, the discard and
// the count (the middle one of the spread deck for the cut, else the leftmost). `onStage(stage, state)` hears every stage the table shows, once it has
// shown it a moment. Resolves to the stages seen, in order.
async function playDeal(page, onStage = null, timeoutMs = 240000) {
  const kSettleMs = 700;
  const kTapPauseMs = 500;
  const seen = [];
  let stage = -1;
  let since = Date.now();
  let told = true;
  let lastTap = 0;
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const state = await probe(page);
    if (state && state.table && state.stage !== stage) {
      stage = state.stage;
      since = Date.now();
      told = false;
    }
    const settled = Date.now() - since >= kSettleMs;
    if (!told && settled) {
      told = true;
      seen.push(stage);
      if (onStage) await onStage(stage, await probe(page));
      const crib = seen.indexOf(Stage.SHOW_CRIB);
      if (crib >= 0 && seen.slice(crib + 1).some(function (s) {
        return s === Stage.CUT || s === Stage.DEAL || s === Stage.DISCARD || s >= Stage.GAME_OVER_PENDING;
      })) {
        return seen;
      }
    }
    if (state && state.table && settled && Date.now() - lastTap >= kTapPauseMs) {
      const ok = find(state, 'item', 'ok') || find(state, 'item', 'end-ok') || find(state, 'item', 'Play again');
      const cards = state.targets.filter(function (t) { return t.kind === 'card' && t.flag; })
        .sort(function (a, b) { return a.x - b.x; });
      const toCrib = find(state, 'button', 'Throw');
      if (ok) {
        await tap(page, ok);
        lastTap = Date.now();
      } else if (toCrib && toCrib.flag) {
        await tap(page, toCrib);
        lastTap = Date.now();
      } else if (cards.length && (stage === Stage.CUT || stage === Stage.DISCARD || stage === Stage.PEGGING)) {
        await tap(page, stage === Stage.CUT ? cards[Math.floor(cards.length / 2)] : cards[0]);
        lastTap = Date.now();
      }
    }
    await sleep(100);
  }
  throw new Error('no whole deal within ' + timeoutMs / 1000 + ' s; stages seen: ' + seen.join(' ') +
    '\npage log:\n' + page.log.slice(-20).join('\n'));
}

module.exports = { Stage, sleep, settle, startGame, playDeal, site, phone, phoneLandscape, freePort, startGameServer, launchBrowser, openPage, probe, waitFor, find, tap };
