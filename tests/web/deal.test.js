// A whole deal against the computer, played by taps on a phone, in a page the stand-alone server
// served: the table plays on that server, through its WebSocket.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Stage, startGameServer, launchBrowser, openPage, startGame, playDeal } = require('./support');

test('a whole deal against the computer, by taps, on a phone held upright', async function (t) {
  const server = await startGameServer();
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  const page = await openPage(browser, server.url);
  await startGame(page, 'Ann');
  const seen = await playDeal(page);
  for (const stage of [Stage.DISCARD, Stage.PEGGING, Stage.SHOW_HAND, Stage.SHOW_CRIB]) {
    assert.ok(seen.includes(stage), 'stage ' + stage + ' shown; seen ' + seen.join(' '));
  }
  assert.match(await server.metrics(), /^cribbage_games_started_total [1-9]/m, 'the game ran on the server');
});
