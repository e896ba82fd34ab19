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
  // Each of the six dealt cards leaves a finger at least 44 CSS pixels of its own to tap.
  let tapWidths = null;
  const seen = await playDeal(page, function (stage, state) {
    if (stage !== Stage.DISCARD || tapWidths) return;
    const hand = state.targets.filter(function (t) { return t.kind === 'card' && t.flag; })
      .sort(function (a, b) { return a.x - b.x; });
    tapWidths = hand.map(function (card, i) {
      return i + 1 < hand.length ? Math.min(card.w, hand[i + 1].x - card.x) : card.w;
    });
  });
  assert.ok(tapWidths && tapWidths.length === 6, 'six cards to throw from: ' + JSON.stringify(tapWidths));
  for (const width of tapWidths) assert.ok(width >= 44, 'tap widths ' + tapWidths.map(Math.round).join(' '));
  for (const stage of [Stage.DISCARD, Stage.PEGGING, Stage.SHOW_HAND, Stage.SHOW_CRIB]) {
    assert.ok(seen.includes(stage), 'stage ' + stage + ' shown; seen ' + seen.join(' '));
  }
  assert.match(await server.metrics(), /^cribbage_games_started_total [1-9]/m, 'the game ran on the server');
});
