// The browsers the page is tested in, behind one small interface: Chromium and Firefox driven by
// puppeteer-core (Firefox over WebDriver BiDi), WebKit (WebKitGTK's MiniBrowser) through its own
// WebDriver server, spoken to here in the W3C protocol's JSON. Each gives:
//   goto(url)               opens the page
//   run(fn, ...args)        the value of fn(...args) in the page, as JSON
//   key(key, down)          a key pressed or let go by the player ('ArrowUp', ' ', 'p', 'Escape')
//   errors()                what the page reported as errors, as texts
//   close()
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { fail, sleep } from './lib.mjs';

export const kEngines = {
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.FIREFOX || '/usr/bin/firefox-esr',
  webkit: process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver',
};
const kMiniBrowser = process.env.MINIBROWSER ||
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Errors the page may report itself, for engines whose driver does not: gathered from the start.
const kCatchErrors = `(() => {
  window.errorsSeen = [];
  addEventListener('error', e => e.defaultPrevented || errorsSeen.push(String(e.message)));
  addEventListener('unhandledrejection', e => e.defaultPrevented || errorsSeen.push(String(e.reason)));
})()`;

class Puppeteer {
  static async open(engine, folder, width, height) {
    const chromium = engine === 'chromium';
    const browser = await puppeteer.launch({
      browser: chromium ? 'chrome' : 'firefox',
      executablePath: kEngines[engine],
      headless: true,
      userDataDir: path.join(folder, 'profile'),
      args: chromium ? ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--autoplay-policy=document-user-activation-required'] : [],
      extraPrefsFirefox: { 'datareporting.policy.dataSubmissionEnabled': false },
    });
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    const driver = new Puppeteer(browser, page);
    page.on('pageerror', e => driver.seen.push(e.message));
    return driver;
  }
  constructor(browser, page) {
    this.browser = browser;
    this.page = page;
    this.seen = [];
  }
  async goto(url) {
    await this.page.goto(url);
  }
  async run(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }
  async key(key, down) {
    if (down) await this.page.keyboard.down(key);
    else await this.page.keyboard.up(key);
  }
  async errors() {
    return this.seen;
  }
  async close() {
    await this.browser.close();
  }
}

// WebKitGTK: its WebDriver server on a free port, MiniBrowser under it on the X display the test
// gives (DISPLAY). Its 2D canvas is drawn without the GPU: with it, its page process dies now and
// then (SIGILL in the GPU resource cache's bookkeeping, under load about once in five runs).
// `crashed` says whether MiniBrowser has reported its page process's death.
class WebKit {
  static async open(folder, width, height) {
    const port = await new Promise(resolve => {
      const s = net.createServer().listen(0, '127.0.0.1', () => {
        const p = s.address().port;
        s.close(() => resolve(p));
      });
    });
    const server = spawn(kEngines.webkit, [`--port=${port}`],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    const driver = new WebKit(server, `http://127.0.0.1:${port}`);
    server.stderr.on('data', text => {
      if (/WebProcess CRASHED/.test(text)) driver.crashed = true;
    });
    for (let i = 0; ; ++i) {
      try {
        if ((await (await fetch(driver.base + '/status')).json()).value.ready) break;
      } catch (e) {
        if (i > 100) fail('WebKitWebDriver did not start');
      }
      await sleep(100);
    }
    const session = await driver.send('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: kMiniBrowser,
        args: ['--automation', '--enable-2d-canvas-acceleration=false'] },
    } } });
    driver.session = `/session/${session.sessionId}`;
    await driver.send('POST', `${driver.session}/window/rect`, { width, height });
    return driver;
  }
  constructor(server, base) {
    this.server = server;
    this.crashed = false;
    this.base = base;
  }
  async send(method, where, body) {
    const r = await fetch(this.base + where, { method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const json = await r.json();
    if (json.value && json.value.error) fail(`WebDriver ${where}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }
  async goto(url) {
    await this.send('POST', `${this.session}/url`, { url });
    await this.run(`return ${kCatchErrors}`);
  }
  async run(fn, ...args) {
    const script = typeof fn === 'string' ? fn :
      `return (${fn}).apply(null, arguments)`;
    // Async functions are awaited: the W3C executes a script's returned promise to its value.
    return this.send('POST', `${this.session}/execute/sync`, { script, args });
  }
  async key(key, down) {
    const codes = { Escape: '\uE00C', ArrowUp: '\uE013', ArrowDown: '\uE015', ArrowLeft: '\uE012',
      ArrowRight: '\uE014', Home: '\uE011', End: '\uE010', F11: '\uE03B' };
    const value = codes[key] || key;
    await this.send('POST', `${this.session}/actions`, { actions: [{ type: 'key', id: 'keys',
      actions: [{ type: down ? 'keyDown' : 'keyUp', value }] }] });
  }
  async errors() {
    return (await this.run('return window.errorsSeen || []')) || [];
  }
  async close() {
    try {
      await this.send('DELETE', this.session);
    } finally {
      this.server.kill();
    }
  }
}

export async function openBrowser(engine, folder, width = 1000, height = 760) {
  if (engine === 'webkit') return WebKit.open(folder, width, height);
  if (engine === 'chromium' || engine === 'firefox') return Puppeteer.open(engine, folder, width, height);
  fail(`no engine ${engine}`);
}
