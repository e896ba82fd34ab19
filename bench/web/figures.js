// node bench/web/figures.js [--url URL]: the page's figures in Debian's chromium, headless, with a
// phone's touch viewport: bytes transferred on the first load (as sent, compressed), the time from
// navigation to the menu drawn, the processor the page takes while it sits at the menu, and the
// frame rate while cards move. Without --url it serves build-web/site itself. Prints, asserts nothing.
'use strict';
const fs = require('fs');
const path = require('path');
const support = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support'));

const kIdleSeconds = 10;
const kMoveSeconds = 8;

// Processor seconds so far of a process and its descendants (user + system, from /proc).
function cpuSeconds(pid) {
  const ticks = 100;
  let total = 0;
  const children = {};
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = fields[1];
      (children[parent] = children[parent] || []).push({ pid: entry, cpu: (Number(fields[11]) + Number(fields[12])) / ticks });
    } catch (e) { /* gone meanwhile */ }
  }
  const own = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
  const f = own.slice(own.lastIndexOf(')') + 2).split(' ');
  total += (Number(f[11]) + Number(f[12])) / ticks;
  const stack = [String(pid)];
  while (stack.length) {
    for (const c of children[stack.pop()] || []) {
      total += c.cpu;
      stack.push(c.pid);
    }
  }
  return total;
}

async function main() {
  const at = process.argv.indexOf('--url');
  let server = null;
  let url = at > 0 ? process.argv[at + 1] : null;
  if (!url) {
    server = await support.startGameServer();
    url = server.url;
  }
  const browser = await support.launchBrowser();
  try {
    const page = await support.openPage(browser, null);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Performance.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', function (e) { bytes += e.encodedDataLength; });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(function () {
      if (!window.Module || !Module.calledRun) return false;
      const s = JSON.parse(Module.ccall('crib_probe', 'string', [], []));
      return s.drawn > 0 && s.targets.some(function (t) { return t.name === 'Play online'; });
    }, { polling: 5, timeout: 30000 });
    const menuMs = await page.evaluate(function () { return performance.now(); });
    // What the service worker fetches for the offline start belongs to the first load too.
    await new Promise(function (r) { setTimeout(r, 1500); });
    console.log('first load: ' + (bytes / 1e6).toFixed(2) + ' MB transferred (goal: at most 6 MB compressed)');
    console.log('navigation to the menu drawn: ' + (menuMs / 1000).toFixed(2) + ' s (goal: under 3 s)');

    await new Promise(function (r) { setTimeout(r, 1000); });
    const metric = async function () {
      const m = (await cdp.send('Performance.getMetrics')).metrics;
      return m.find(function (x) { return x.name === 'TaskDuration'; }).value;
    };
    const browserPid = browser.process().pid;
    const before = await support.probe(page);
    const task0 = await metric();
    const cpu0 = cpuSeconds(browserPid);
    await new Promise(function (r) { setTimeout(r, kIdleSeconds * 1000); });
    const task1 = await metric();
    const cpu1 = cpuSeconds(browserPid);
    const after = await support.probe(page);
    console.log('idle at the menu for ' + kIdleSeconds + ' s: the page\'s main thread ' +
      (100 * (task1 - task0) / kIdleSeconds).toFixed(2) + ' % of a core, the whole browser ' +
      (100 * (cpu1 - cpu0) / kIdleSeconds).toFixed(2) + ' % (goal: under 2 %); ' +
      (after.drawn - before.drawn) + ' frames drawn, ' + (after.frames - before.frames) + ' stepped');

    await support.startGame(page, 'Ann');
    // The cut and the deal: cards glide from the deck to the hands. The rate is that of the
    // busiest half second, when cards were moving all through it.
    const samples = [];
    const t0 = Date.now();
    while (Date.now() - t0 < kMoveSeconds * 1000) {
      const s = await support.probe(page);
      samples.push({ at: Date.now(), drawn: s.drawn, frames: s.frames });
      await support.sleep(50);
    }
    let best = 0;
    let stepped = 0;
    for (let i = 0; i < samples.length; ++i) {
      for (let j = i + 1; j < samples.length; ++j) {
        const seconds = (samples[j].at - samples[i].at) / 1000;
        if (seconds < 0.5) continue;
        const rate = (samples[j].drawn - samples[i].drawn) / seconds;
        if (rate > best) {
          best = rate;
          stepped = (samples[j].frames - samples[i].frames) / seconds;
        }
        break;
      }
    }
    console.log('frame rate while cards move: ' + best.toFixed(1) + ' frames drawn a second over the busiest half second of ' +
      kMoveSeconds + ' s at the table (' + stepped.toFixed(1) + ' stepped)');
  } finally {
    await browser.close();
    if (server) await server.stop();
  }
}

main().catch(function (e) { console.error(e); process.exit(1); });
