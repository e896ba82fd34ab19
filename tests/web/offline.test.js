// Once loaded, the page starts with no network: the service worker has every file of the site.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Stage, startGameServer, launchBrowser, openPage, waitFor, find, startGame, playDeal } = require('./support');

test('with the server stopped, the reloaded page starts from the service worker and a deal plays', async function (t) {
  const server = await startGameServer();
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  const page = await openPage(browser, server.url);
  await waitFor(page, function (s) { return find(s, 'button', 'Play online'); }, 'the menu');
  await page.evaluate(async function () {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise(function (resolve) { navigator.serviceWorker.addEventListener('controllerchange', resolve); });
    }
  });
  await server.stop();
  await page.reload({ waitUntil: 'load' });
  const menu = await waitFor(page, function (s) { return find(s, 'button', 'Play online') && s.drawn > 0; }, 'the menu, offline');
  assert.ok(find(menu, 'button', 'Play online'));
  assert.ok(await page.evaluate(function () { return navigator.serviceWorker.controller !== null; }),
    'the page came from the service worker');
  await startGame(page, 'Ann', 'Play the computer');
  const seen = await playDeal(page);
  assert.ok(seen.includes(Stage.SHOW_CRIB), 'the deal was shown to its end; seen ' + seen.join(' '));
});
