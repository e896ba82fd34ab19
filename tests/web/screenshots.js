// node tests/web/screenshots.js [DIR]: pictures of the page on a phone, upright and on its side,
// in Debian's chromium, headless: the menu, and from a deal against the computer the discard, the
// count and the show of a hand. Saved as DIR/web-SHAPE-STAGE.png (default docs/screenshots).
'use strict';
const fs = require('fs');
const path = require('path');
const support = require('./support');

const shapes = { portrait: support.phone, landscape: support.phoneLandscape };
const pictured = { [support.Stage.DISCARD]: 'discard', [support.Stage.PEGGING]: 'pegging',
  [support.Stage.SHOW_HAND]: 'show' };

async function main() {
  const dir = process.argv[2] || path.join(__dirname, '..', '..', 'docs', 'screenshots');
  fs.mkdirSync(dir, { recursive: true });
  const server = await support.startGameServer();
  const browser = await support.launchBrowser();
  try {
    for (const [shape, viewport] of Object.entries(shapes)) {
      const page = await support.openPage(browser, server.url, viewport);
      const save = async function (name) {
        const file = path.join(dir, 'web-' + shape + '-' + name + '.png');
        await page.screenshot({ path: file });
        console.log(file);
      };
      await support.waitFor(page, function (s) { return support.find(s, 'button', 'Play online'); }, 'the menu');
      await support.settle(page);
      await save('menu');
      await support.startGame(page, 'Ann');
      const taken = new Set();
      await support.playDeal(page, async function (stage) {
        if (pictured[stage] && !taken.has(stage)) {
          taken.add(stage);
          await support.settle(page);
          await save(pictured[stage]);
        }
      });
      await page.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }
}

main().catch(function (e) { console.error(e); process.exit(1); });
