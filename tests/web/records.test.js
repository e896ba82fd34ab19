// The page keeps its records in the browser's storage: a deal played in it is there again after
// the page is reloaded, and the records' screens open from the menu.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { startGameServer, launchBrowser, openPage, waitFor, find, tap, settle, startGame, playDeal, sleep } =
  require('./support');

test('a deal played in the page is kept, and is there after a reload', async function (t) {
  const server = await startGameServer();
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  const page = await openPage(browser, server.url);
  await startGame(page, 'Ann', 'Play the computer');
  await playDeal(page);
  const kept = await waitFor(page, function (s) { return s.kept[1] >= 1; }, 'the deal in the records');
  assert.strictEqual(kept.kept[0], 1, 'one game: ' + JSON.stringify(kept.kept));
  // The page writes its files to the browser's storage every two seconds.
  await sleep(4000);
  await page.reload({ waitUntil: 'load' });
  const menu = await waitFor(page, function (s) { return find(s, 'button', 'Statistics'); }, 'the menu again');
  assert.ok(menu.kept[1] >= kept.kept[1], 'the deals kept after the reload: ' + JSON.stringify(menu.kept));
  for (const [entry, screen] of [['Statistics', 'StatisticsLayer'], ['History', 'HistoryLayer']]) {
    const state = await settle(page);
    await tap(page, find(state, 'button', entry));
    await waitFor(page, function (s) { return s.screen === screen; }, 'the ' + entry + ' screen');
    await page.keyboard.press('Escape');
    await waitFor(page, function (s) { return find(s, 'button', entry); }, 'the menu after ' + entry);
  }
  assert.ok(!page.log.some(function (line) { return /records: .* failed/.test(line); }), page.log.join('\n'));
});
