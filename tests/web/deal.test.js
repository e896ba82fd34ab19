// A whole deal against the computer in the page, played by taps on a phone: the lobby runs inside
// the page and the table reaches it through the in-memory pair.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Stage, serveSite, launchBrowser, openPage, startGame, playDeal } = require('./support');

test('a whole deal against the computer, by taps, on a phone held upright', async function (t) {
  const server = await serveSite();
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  const page = await openPage(browser, 'http://127.0.0.1:' + server.port + '/');
  await startGame(page, 'Ann');
  const seen = await playDeal(page);
  for (const stage of [Stage.DISCARD, Stage.PEGGING, Stage.SHOW_HAND, Stage.SHOW_CRIB]) {
    assert.ok(seen.includes(stage), 'stage ' + stage + ' shown; seen ' + seen.join(' '));
  }
});
