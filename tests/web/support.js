// What the browser tests share: Debian's chromium, headless, driven over the DevTools protocol
// with a phone's touch viewport; the site served on 127.0.0.1 from a free port; and taps at the
// places the page says its controls are drawn.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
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

// Starts a program that prints "listening PORT" once it serves; resolves to { port, stop }.
function startServer(command, args, options = {}) {
  return new Promise(function (resolve, reject) {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'], ...options });
    let out = '';
    const timer = setTimeout(function () { child.kill('SIGKILL'); reject(new Error(command + ' did not start')); }, 20000);
    child.stdout.on('data', function (chunk) {
      out += chunk;
      const m = /listening (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({
          port: Number(m[1]),
          stop: function () {
            return new Promise(function (done) {
              if (child.exitCode !== null) return done();
              child.once('exit', function () { done(); });
              child.kill('SIGTERM');
            });
          },
        });
      }
    });
    child.once('exit', function (code) { clearTimeout(timer); reject(new Error(command + ' ended with ' + code)); });
  });
}

// The site from the tests' own small file server.
function serveSite() {
  return startServer(process.execPath, [path.join(__dirname, 'static-server.js'), site]);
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

function find(state, kind, name) {
  return state.targets.find(function (t) { return t.kind === kind && (name === undefined || t.name === name); });
}

// A finger's tap at the middle of a target.
async function tap(page, target) {
  await page.touchscreen.tap(target.x + target.w / 2, target.y + target.h / 2);
}

module.exports = { site, phone, phoneLandscape, startServer, serveSite, launchBrowser, openPage, probe, waitFor, find, tap };
