// Tests of the browser build in headless Chromium: nothing on the page moves while it loads and
// the game starts, on a desktop's window, a game site's frame, a phone either way and a tablet;
// and a picture enlarged by a whole multiple lands on the screen's pixels, its seams all alike.
// The server holds the page back after its markup (before the program's script) until the
// browser has painted that much, the loading sign, so that the layout comes after a first paint
// as it does on a slow network; then every layout shift the page reports, through the first
// frames of the title, must be none. Where the picture is a whole multiple k of the game's, every
// change of colour along the screen's rows and columns falls a multiple of k from its edge.
//   node steady.mjs PAGE.html
import fs from 'node:fs';
import http from 'node:http';
import {
  fail, finish, kTitle, launch, openPage, readPng, scratch, shows, sleep, until,
} from './lib.mjs';

const page = fs.readFileSync(process.argv[2]);
const cut = page.indexOf('<script');  // the markup ends where the program's script begins

const kWindows = [
  { width: 1350, height: 940 },
  { width: 1000, height: 700 },
  { width: 800, height: 450 },
  { width: 393, height: 852, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { width: 852, height: 393, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
  { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
    isLandscape: true },
  { width: 1280, height: 800, deviceScaleFactor: 1.25 },
  { width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
];

// A server that sends the markup at once and the rest when `release` is called.
async function heldServer() {
  let release;
  const server = http.createServer((request, response) => {
    if (new URL(request.url, 'http://x').pathname !== '/lanepop.html') {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.write(page.subarray(0, cut));
    new Promise(resolve => { release = resolve; }).then(() => response.end(page.subarray(cut)));
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/lanepop.html`, release: () => release(),
    close: () => server.close() };
}

// Where the picture on show is a whole multiple of the game's, the screen's pixels of each of
// the game's are all alike: a row or a column changes colour only a multiple of k from the
// picture's edge. '' when so, or what is wrong.
async function onScreenPixels(p, ratio) {
  const [x, y, width, height, sharp] = await p.evaluate(() => {
    const screen = document.getElementById('screen'), r = screen.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height, !screen.classList.contains('smooth')];
  });
  if (!sharp) return '';
  const [left, top, k] = [x * ratio, y * ratio, width * ratio / 640];
  if ([left, top, k, height * ratio / 480].some(v => Math.abs(v - Math.round(v)) > 1e-3)) {
    return `the picture's box ${[x, y, width, height]} is not on whole screen pixels`;
  }
  const shot = readPng(await p.screenshot({ type: 'png' }));
  const [x0, y0, n] = [Math.round(left), Math.round(top), Math.round(k)];
  for (let v = 0; v < 480 * n; v++) {
    for (let u = 1; u < 640 * n; u++) {
      if (u % n && shot.pixel(x0 + u, y0 + v) !== shot.pixel(x0 + u - 1, y0 + v)) {
        return `a seam ${u % n} screen pixels into a game's pixel at (${x0 + u}, ${y0 + v})`;
      }
      if (v % n && shot.pixel(x0 + u, y0 + v) !== shot.pixel(x0 + u, y0 + v - 1)) {
        return `a seam ${v % n} screen pixels into a game's pixel at (${x0 + u}, ${y0 + v})`;
      }
    }
  }
  return '';
}

async function steady(browser) {
  if (cut <= 0) fail('no script in the page');
  for (const viewport of kWindows) {
    const { page: p, errors } = await openPage(browser);
    await p.evaluateOnNewDocument(() => {
      window.shifts = [];
      new PerformanceObserver(list => {
        for (const e of list.getEntries()) {
          window.shifts.push(`${e.value.toFixed(4)}: ` + e.sources.map(s => (s.node && s.node.id) ||
            (s.node && s.node.nodeName) || '?').join(' '));
        }
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await p.setViewport(viewport);
    const server = await heldServer();
    const loading = p.goto(server.url).catch(e => e);
    const size = `${viewport.width} x ${viewport.height}`;
    await until(() => p.evaluate(() => performance.getEntriesByName('first-contentful-paint').length)
      .catch(() => 0), `nothing painted before the script (${size})`);
    const sign = await p.evaluate(() => document.getElementById('loading').getBoundingClientRect().width);
    if (!sign) fail(`no loading sign in the first paint (${size})`);
    server.release();
    await loading;
    await until(() => shows(p, kTitle), `no title on the canvas (${size})`);
    await sleep(500);  // a few frames of the title
    const shifts = await p.evaluate(() => window.shifts);
    if (shifts.length) fail(`the page moved (${size}): ${shifts.join('; ')}`);
    const wrong = await onScreenPixels(p, viewport.deviceScaleFactor || 1);
    if (wrong) fail(`${wrong} (${size} at ${viewport.deviceScaleFactor || 1})`);
    if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
    server.close();
    await p.close();
  }
  console.log('passed: nothing on the page moves while it loads and the game starts, and a ' +
    'whole multiple lands on the screen\'s pixels');
}

const browser = await launch(scratch());
await finish(() => steady(browser), () => browser.close());
