// Figures of the browser build in headless Chromium: the page's size (and gzipped), page load to
// the first frame on the canvas (a fresh context each time: a cold cache, from a local server),
// the CPU of the page's processes and the frames it puts into its canvas a second, idling on the
// title, in a paused game and in a game left to the Scuttlers, and a key to the canvas (P in
// play, pausing and resuming). Uses the tests' Chromium and puppeteer-core, so `make web-test`
// first. LANEPOP_PAGE measures another page (an older build's) with the same tools.
//   node bench/measure-web.mjs build-web [LOADS [PRESSES [IDLE_SECONDS]]]
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const [buildDir, loads = 10, presses = 200, idleSeconds = 10] = process.argv.slice(2);
if (!buildDir) {
  console.error('usage: measure-web.mjs BUILD_DIR [LOADS [PRESSES [IDLE_SECONDS]]]');
  process.exit(2);
}
const page = path.resolve(process.env.LANEPOP_PAGE || path.join(buildDir, 'lanepop.html'));
const lib = await import(pathToFileURL(path.resolve(buildDir, 'node/lib.mjs')));
const { countFramesPut, launch, openPage, serve, scratch, until, shows, sleep, kTitle } = lib;

// The grey cells at the lanes' ends: 128 in play, 64 under the pause's shade; Scuttlers come in
// over them, so each press watches one that shows the grey.
const kEndCells = [[5, 133], [5, 197], [5, 261], [5, 325], [613, 165], [613, 229], [613, 293]];
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = v => v.toFixed(1);

const bytes = fs.readFileSync(page);
console.log(`lanepop.html: ${(bytes.length / 1e6).toFixed(2)} MB, ` +
            `${(gzipSync(bytes, { level: 9 }).length / 1e3).toFixed(0)} KB gzipped`);

const browser = await launch(scratch());
const site = await serve({ '/lanepop.html': page });
try {
  // Page load to the first frame: from the navigation's start to the first animation frame whose
  // canvas holds the title.
  const firsts = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const p = await context.newPage();
    await p.setViewport({ width: 1400, height: 1030 });
    await p.evaluateOnNewDocument(() => {
      const look = now => {
        const c = document.getElementById('canvas');
        const d = c && c.width === 640 ? c.getContext('2d').getImageData(42, 250, 1, 1).data : null;
        if (d && Math.abs(d[0] - 16) < 5 && Math.abs(d[2] - 111) < 5) window.firstFrame = now;
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await p.goto(site.url + '/lanepop.html');
    await until(() => p.evaluate(() => window.firstFrame !== undefined), 'no first frame');
    firsts.push(await p.evaluate(() => window.firstFrame));
    await context.close();
  }
  console.log(`page load to first frame (${loads} loads, cold): median ${ms(quantile(firsts, 0.5))}` +
              ` ms, min ${ms(Math.min(...firsts))}, max ${ms(Math.max(...firsts))}`);

  const { page: p } = await openPage(browser);
  await p.evaluateOnNewDocument(countFramesPut);
  await p.goto(site.url + '/lanepop.html');
  await until(() => shows(p, kTitle), 'no title');

  // CPU of Chromium's processes, and the frames put into the canvas a second, for `seconds`.
  const cdp = await browser.target().createCDPSession();
  const cpu = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    return Object.fromEntries(
        ['renderer', 'GPU', 'browser'].map(t => [t, processInfo.filter(q => q.type === t)
                                                        .reduce((sum, q) => sum + q.cpuTime, 0)]));
  };
  const idle = async what => {
    await sleep(2000);
    const before = await cpu(), framesBefore = await p.evaluate(() => window.framesPut);
    await sleep(idleSeconds * 1000);
    const after = await cpu(), frames = await p.evaluate(() => window.framesPut) - framesBefore;
    const share = t => `${t} ${(100 * (after[t] - before[t]) / idleSeconds).toFixed(1)} %`;
    console.log(`CPU ${what}, % of a core: ${['renderer', 'GPU', 'browser'].map(share).join(', ')}` +
                `; frames put into the canvas: ${(frames / idleSeconds).toFixed(1)} a second`);
  };
  await idle('idling on the title');
  await p.keyboard.press('Space');
  await sleep(500);
  await p.keyboard.press('KeyP');
  await idle('in a paused game');
  await p.keyboard.press('KeyP');
  await idle('in play, left to the Scuttlers');
  await p.keyboard.press('Escape');  // the game abandoned; the title after its five seconds
  await sleep(6000);

  // A key to the canvas: keydown's time stamp to the drawing of the canvas that shows its answer
  // (the game's frame, put in an animation frame, which the browser then paints).
  await p.evaluate(() => {
    window.putsAfterKey = [];
    addEventListener('keydown', e => {
      window.keyAt = e.timeStamp;
      window.answered = false;
    }, true);
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
      put.apply(this, args);
      if (window.keyAt === undefined || window.answered || !window.probe) return;
      const { x, y, expect } = window.probe;
      if (this.getImageData(x, y, 1, 1).data[0] === expect) {
        window.answered = true;
        window.putsAfterKey.push(performance.now() - window.keyAt);
      }
    };
  });
  // One of the end cells in grey, and its grey: [x, y, grey], or null.
  const lane = () => p.evaluate(cells => {
    const c = document.getElementById('canvas').getContext('2d');
    for (const [x, y] of cells) {
      const d = c.getImageData(x, y, 1, 1).data;
      if (d[0] === d[2] && (d[0] === 128 || d[0] === 64)) return [x, y, d[0]];
    }
    return null;
  }, kEndCells);
  await p.keyboard.press('Space');
  await until(async () => (await lane())?.[2] === 128, 'no game');
  let missed = 0;
  for (let i = 0; i < presses; ++i) {
    await sleep(150 + (i * 37) % 200);  // not in step with the frames
    const cell = await lane();
    await p.evaluate(c => {
      window.probe = c && { x: c[0], y: c[1], expect: c[2] === 128 ? 64 : 128 };
    }, cell);
    await p.keyboard.down('KeyP');
    await sleep(30);
    await p.keyboard.up('KeyP');
    try {
      await until(() => p.evaluate(() => window.answered), 'P not answered', 300);
    } catch (e) {
      // The game ended by itself (a Scuttler reached the middle): start another.
      ++missed;
      await p.evaluate(() => { window.answered = true; });
      await p.keyboard.press('Space');
      await sleep(6000);
      await p.keyboard.press('Space');
      await sleep(1000);
    }
  }
  if (missed) console.log(`(${missed} presses saw no change and were left out)`);
  const lags = await p.evaluate(() => window.putsAfterKey);
  console.log(`a key to the canvas (P, ${lags.length} presses): median ${ms(quantile(lags, 0.5))}` +
              ` ms, 95th percentile ${ms(quantile(lags, 0.95))}, max ${ms(Math.max(...lags))}`);
} finally {
  site.close();
  await browser.close();
}
