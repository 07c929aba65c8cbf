// Tests of the browser build: Debian's Chromium, headless, driven by puppeteer-core; a local
// server on a port of the system's choosing; what a test reads from the page's canvas.
import fs from 'node:fs';
import zlib from 'node:zlib';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// A failure: its words, and the test ends with status 1.
export class Failure extends Error {}
export function fail(text) {
  throw new Failure(text);
}

// Runs `test`, then `close` (what it used), and ends the process: status 1 with the failure's
// words (or the stack of what went wrong), 0 otherwise.
export async function finish(test, close) {
  let status = 0;
  try {
    await test();
  } catch (e) {
    console.log(e instanceof Failure ? `FAIL: ${e.message}` : e.stack);
    status = 1;
  } finally {
    await close();
  }
  process.exit(status);
}

// A folder of this test's own, removed at its end.
export function scratch() {
  const made = fs.mkdtempSync(path.join(os.tmpdir(), 'lanepop-web-'));
  process.on('exit', () => fs.rmSync(made, { recursive: true, force: true }));
  return made;
}

// Chromium with a profile of its own, as the machines here allow it: headless, no GPU, and none
// of its own connections to the network; sound allowed only once the player has pressed a key or
// clicked, as desktop browsers allow it.
export async function launch(folder) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: path.join(folder, 'profile'),
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=document-user-activation-required'],
  });
}

// Serves `files` (a map of URL paths to file paths, or to { text } or { path }, with a `type` if
// not HTML) on 127.0.0.1, on a free port.
export async function serve(files) {
  const server = http.createServer((request, response) => {
    const file = files[new URL(request.url, 'http://x').pathname];
    if (file === undefined) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { 'Content-Type': file.type ?? 'text/html; charset=utf-8' });
    response.end(file.text ?? fs.readFileSync(file.path ?? file));
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// A page that keeps what it asked the network for, and the audio contexts it made.
export async function openPage(browser, width = 1400, height = 1030) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const requests = [];
  page.on('request', r => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext || window.webkitAudioContext;
    window.audioContexts = [];
    if (Original) {
      window.AudioContext = class extends Original {
        constructor(...args) {
          super(...args);
          window.audioContexts.push(this);
        }
      };
    }
  });
  return { page, requests, errors };
}

// The value of `expression` in the page, asked as no player would: puppeteer's own evaluate counts
// as the player's gesture, which is what a sound waits for.
export async function peek(page, expression) {
  const cdp = await page.createCDPSession();
  const { result } = await cdp.send('Runtime.evaluate',
    { expression, userGesture: false, returnByValue: true, awaitPromise: true });
  await cdp.detach();
  return result.value;
}

// Whether `test` (the source of a function of the canvas's RGBA bytes and a pixel reader) holds
// for any frame the page shows within `ms`: looked at in the page, every animation frame.
export async function inAnyFrame(page, test, ms) {
  return peek(page, `(async () => {
    const c = document.getElementById('canvas');
    const test = ${test};
    const end = performance.now() + ${ms};
    while (performance.now() < end) {
      await new Promise(resolve => requestAnimationFrame(resolve));
      if (c.width !== 640 || c.height !== 480) continue;
      const image = c.getContext('2d').getImageData(0, 0, 640, 480).data;
      const pixel = (x, y) => Array.from(image.subarray(4 * (y * 640 + x), 4 * (y * 640 + x) + 3));
      if (test(pixel)) return true;
    }
    return false;
  })()`);
}

// Run in the page (by evaluate, or evaluateOnNewDocument to count from the start): counts in
// window.framesPut the frames put into its canvases from then on. The puts of one frame come in
// one go, those of the next a frame later; nothing asks for animation frames to tell them apart,
// which would cost the page what it saves by asking for none.
export function countFramesPut() {
  window.framesPut = 0;
  let last = -Infinity;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    const now = performance.now();
    if (now - last > 4) ++window.framesPut;
    last = now;
    return put.apply(this, args);
  };
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Waits until `check` gives something true (checked every 20 ms), or fails with `what`.
export async function until(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > end) fail(`${what}, after ${ms} ms`);
    await sleep(20);
  }
}

// What the page computes of its canvas, as tests/e2e/xprobe.cpp does of the screen: the hash of
// a rectangle, FNV-1a over 0xRRGGBB (or over whether each pixel is within 8 of `ink`), 64 bits
// kept in four 16-bit limbs. In the page, so that a test takes nothing from the game's time
// but the looking.
const kHash = `(data, x, y, w, h, ink) => {
  let h0 = 0x0383, h1 = 0x739d, h2 = 0x0fb0, h3 = 0x1465;
  for (let j = y; j < y + h; ++j) {
    for (let i = x; i < x + w; ++i) {
      const k = 4 * (j * 640 + i);
      let p = (data[k] << 16) | (data[k + 1] << 8) | data[k + 2];
      if (ink) {
        p = Math.abs(data[k] - ink[0]) <= 8 && Math.abs(data[k + 1] - ink[1]) <= 8 &&
            Math.abs(data[k + 2] - ink[2]) <= 8 ? 1 : 0;
      }
      h0 ^= p & 0xffff;
      h1 ^= p >>> 16;
      const t0 = h0 * 435, t1 = h1 * 435 + (t0 >>> 16);
      let t2 = h2 * 435 + (t1 >>> 16), t3 = h3 * 435 + (t2 >>> 16);
      t2 = (t2 & 0xffff) + ((h0 << 8) & 0xffff);
      t3 = (t3 & 0xffff) + (((h0 >>> 8) | (h1 << 8)) & 0xffff) + (t2 >>> 16);
      h0 = t0 & 0xffff; h1 = t1 & 0xffff; h2 = t2 & 0xffff; h3 = t3 & 0xffff;
    }
  }
  return [h3, h2, h1, h0].map(v => v.toString(16).padStart(4, '0')).join('');
}`;
export const kHashSource = kHash;
// The whole canvas's pixels, in the page (null between two runs of the program, which size it
// anew).
const kPixels = `(() => {
  const c = document.getElementById('canvas');
  return c.width === 640 && c.height === 480 ? c.getContext('2d').getImageData(0, 0, 640, 480).data : null;
})()`;

// Evaluates `expression` in `frame`: the page, asked without a gesture, or an iframe of it.
async function ask(frame, expression) {
  return frame.createCDPSession ? peek(frame, expression) : frame.evaluate(expression);
}

// The pixels of the rectangle x, y, w, h of the game's canvas, as [r, g, b] rows by rows, all
// black between two runs of the program.
export async function region(frame, x, y, w, h) {
  const flat = await ask(frame, `(() => {
    const data = ${kPixels};
    const out = [];
    for (let j = ${y}; j < ${y + h}; ++j)
      for (let i = ${x}; i < ${x + w}; ++i) {
        const k = 4 * (j * 640 + i);
        out.push(data ? [data[k], data[k + 1], data[k + 2]] : [0, 0, 0]);
      }
    return out;
  })()`);
  return (x1, y1) => flat[(y1 - y) * w + (x1 - x)];
}

export async function pixel(frame, x, y) {
  return (await region(frame, x, y, 1, 1))(x, y);
}

// The hash of the rectangle (the whole canvas by default), or of its ink.
export async function hash(frame, [x, y, w, h] = [0, 0, 640, 480], ink = null) {
  return ask(frame, `(() => {
    const data = ${kPixels};
    return data ? (${kHash})(data, ${x}, ${y}, ${w}, ${h}, ${JSON.stringify(ink)}) : '';
  })()`);
}

export function near(a, b, tolerance = 4) {
  return a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
}

// Watches every frame the page shows, for up to `ms`, for the frame whose hash is `frame`, then
// for `lines` as the hash of the score lines' ink: which of the two were seen.
export const kScoreLines = [[100, 355, 440, 70], [128, 128, 0]];
export async function watchFor(page, frame, lines, ms) {
  return peek(page, `(async () => {
    const hash = ${kHash};
    let frame = false, lines = false;
    const end = performance.now() + ${ms};
    while (!lines && performance.now() < end) {
      await new Promise(resolve => requestAnimationFrame(resolve));
      const data = ${kPixels};
      if (!data) continue;
      frame = frame || hash(data, 0, 0, 640, 480, null) === ${JSON.stringify(frame)};
      lines = frame && hash(data, ${kScoreLines[0].join(', ')}, ${JSON.stringify(kScoreLines[1])}) ===
          ${JSON.stringify(lines)};
    }
    return { frame, lines };
  })()`);
}

// The title panel's border, darkened: a title screen is showing.
export const kTitle = [42, 250, [16, 16, 111]];
export async function shows(frame, [x, y, colour]) {
  return near(await pixel(frame, x, y), colour);
}

// A PNG of the kind a browser's screenshot is (8 bits a channel, RGB or RGBA, not interlaced),
// decoded: its size and each pixel's red, green and blue as one number.
export function readPng(bytes) {
  let at = 8, width = 0, height = 0, channels = 3;
  const packed = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') [width, height, channels] = [data.readUInt32BE(0), data.readUInt32BE(4),
      data[9] === 6 ? 4 : 3];
    if (type === 'IDAT') packed.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(packed)), stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = y * (stride + 1) + 1, row = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[row + x - channels] : 0, b = y ? out[row - stride + x] : 0;
      const c = x >= channels && y ? out[row - stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[row + x] = (raw[line + x] + predicted) & 255;
    }
  }
  const pixel = (x, y) => {
    const i = (y * width + x) * channels;
    return (out[i] << 16) | (out[i + 1] << 8) | out[i + 2];
  };
  return { width, height, pixel };
}
