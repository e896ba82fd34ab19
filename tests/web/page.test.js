// The page on a phone: it loads, draws the menu and answers taps.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { startGameServer, launchBrowser, openPage, waitFor, settle, find, tap } = require('./support');

test('the page on a phone', async function (t) {
  const server = await startGameServer();
  const browser = await launchBrowser();
  t.after(async function () { await browser.close(); await server.stop(); });
  const url = server.url;

  await t.test('loads and draws the menu, with every control inside the screen', async function () {
    const page = await openPage(browser, url);
    await waitFor(page, function (s) { return find(s, 'button', 'Play online'); }, 'the menu');
    const menu = await settle(page);
    assert.ok(menu.drawn > 0, 'a frame was drawn');
    for (const target of menu.targets) {
      assert.ok(target.x >= 0 && target.y >= 0 && target.x + target.w <= 390.5 && target.y + target.h <= 844.5,
        'inside the viewport: ' + JSON.stringify(target));
    }
    const overflow = await page.evaluate(function () {
      return document.documentElement.scrollHeight > window.innerHeight || document.documentElement.scrollWidth > window.innerWidth;
    });
    assert.strictEqual(overflow, false, 'the page does not scroll');
    await page.close();
  });

  await t.test('a name is typed on the phone\'s keyboard, which the name box brings up, and kept', async function () {
    const page = await openPage(browser, url);
    // The name is changed in the settings, whose server boxes come before the name popup's box.
    const nameBox = function (s) {
      const boxes = s.targets.filter(function (t) { return t.kind === 'edit'; });
      return boxes.length === 3 ? boxes[2] : undefined;
    };
    await waitFor(page, function (s) { return find(s, 'button', 'Settings'); }, 'the menu');
    await tap(page, find(await settle(page), 'button', 'Settings'));
    await waitFor(page, function (s) { return find(s, 'button', 'Change Name'); }, 'the settings');
    await tap(page, find(await settle(page), 'button', 'Change Name'));
    const popup = await waitFor(page, nameBox, 'the name popup');
    await tap(page, nameBox(popup));
    await waitFor(page, function (s) { return nameBox(s) && nameBox(s).flag; }, 'the box being edited');
    assert.strictEqual(await page.evaluate(function () { return document.activeElement.id; }), 'keys',
      'the hidden text field has the focus, so a phone shows its keyboard');
    await page.keyboard.type('Annie');
    await page.keyboard.press('Backspace');
    await waitFor(page, function (s) { return nameBox(s) && nameBox(s).name === 'Anni'; }, 'the typed name, once');

    // The stored settings reach the browser's storage within two seconds; a reload reads them back.
    await new Promise(function (r) { setTimeout(r, 2500); });
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, function (s) { return find(s, 'button', 'Play online'); }, 'the menu after the reload');
    const stored = await page.evaluate(function () {
      return Module.FS.readFile('/home/web_user/.config/cribbage/settings.txt', { encoding: 'utf8' });
    });
    assert.match(stored, /Anni/);
    await page.close();
  });
});
