// Online through the stand-alone server: browser players and desktop players share its lobby.
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const test = require('node:test');
const assert = require('node:assert');
const { Stage, startGameServer, launchBrowser, openPage, startGame, playDeal } = require('./support');

const desktopPlayer = process.env.CRIB_DESKTOP_PLAYER ||
  path.join(__dirname, '..', '..', 'build-web', 'native', 'tests', 'web', 'web_desktop_player');

// Long enough that two people who join are seated together rather than with the computer.
const kWaitForPeople = 120;

function peopleSeated(metrics) {
  const m = /^cribbage_seats\{kind="people"\} (\d+)/m.exec(metrics);
  return m ? Number(m[1]) : -1;
}

test('two pages play a deal against each other through the server', async function (t) {
  const server = await startGameServer({ max_wait_time_for_opponent: kWaitForPeople });
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  // Two phones: two browser profiles, each with its own storage.
  const pages = [];
  for (const name of ['Ann', 'Bob']) {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, server.url);
    await startGame(page, name);
    pages.push(page);
  }
  let most = 0;
  const watching = setInterval(async function () {
    most = Math.max(most, peopleSeated(await server.metrics().catch(function () { return ''; })));
  }, 500);
  t.after(function () { clearInterval(watching); });
  const seen = await Promise.all(pages.map(function (page) { return playDeal(page); }));
  for (const stages of seen) {
    assert.ok(stages.includes(Stage.PEGGING) && stages.includes(Stage.SHOW_CRIB), 'seen ' + stages.join(' '));
  }
  assert.strictEqual(most, 2, 'both seats were people');
});

test('a page and the desktop app play a deal against each other through the server', async function (t) {
  const server = await startGameServer({ max_wait_time_for_opponent: kWaitForPeople });
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  const page = await openPage(browser, server.url);
  await startGame(page, 'Ann');
  const desktop = spawn(desktopPlayer, ['--port', String(server.gamePort), '--name', 'Desk'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  let said = '';
  desktop.stdout.on('data', function (chunk) { said += chunk; });
  const desktopDone = new Promise(function (resolve) { desktop.once('exit', resolve); });
  t.after(function () { if (desktop.exitCode === null) desktop.kill('SIGKILL'); });
  let most = 0;
  const watching = setInterval(async function () {
    most = Math.max(most, peopleSeated(await server.metrics().catch(function () { return ''; })));
  }, 500);
  t.after(function () { clearInterval(watching); });
  const [stages, status] = await Promise.all([playDeal(page), desktopDone]);
  assert.strictEqual(status, 0, 'the desktop app played its deal: ' + said);
  assert.ok(stages.includes(Stage.PEGGING) && stages.includes(Stage.SHOW_CRIB), 'seen ' + stages.join(' '));
  assert.strictEqual(most, 2, 'both seats were people');
});
