// Touch play in headless Chromium's emulation of a phone and a tablet, fingers sent through the
// DevTools protocol (two at once where one thumb walks while the other throws): the controls
// named for a screen reader and clear of the picture, a game started by a tap on the picture,
// Pim walked by a held arrow and a finger sliding to another, a throw while the arrow is held,
// Pause and Abandon, sound after the first touch, the phone turned, and a page that never zooms,
// scrolls or shows a menu.
//   node touch.mjs PAGE.html phone|phone-landscape|tablet
import fs from 'node:fs';
import { fail, finish, inAnyFrame, kTitle, launch, near, openPage, peek, region, scratch, shows,
  sleep, until } from './lib.mjs';

const [pagePath, device] = process.argv.slice(2);
const page = fs.realpathSync(pagePath);

const kPhone = { width: 412, height: 915, deviceScaleFactor: 2.625 };
const kTablet = { width: 820, height: 1180, deviceScaleFactor: 2 };
const kDevices = {
  phone: kPhone,
  'phone-landscape': { ...kPhone, width: kPhone.height, height: kPhone.width },
  tablet: kTablet,
};
const kNames = ['Up', 'Down', 'Left', 'Right', 'Throw', 'Pause', 'Abandon', 'Mute', 'Full screen'];
const kEndCells = [[5, 133], [5, 197], [5, 261], [5, 325], [613, 165], [613, 229], [613, 293]];

async function showsAny(p, grey) {
  const pixel = await region(p, 0, 0, 640, 480);
  return kEndCells.some(([x, y]) => near(pixel(x, y), [grey, grey, grey]));
}

// Pim's shirt: the mean height of its pixels in the green zone, or null.
async function shirt(p) {
  const pixel = await region(p, 224, 128, 192, 224);
  let n = 0, sy = 0;
  for (let y = 128; y < 352; ++y)
    for (let x = 224; x < 416; ++x)
      if (near(pixel(x, y), [52, 140, 226], 0)) ++n, sy += y;
  return n ? sy / n : null;
}

// Fingers on the glass: `points` is the list of every finger down now ({id, x, y}).
class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  async send(type) {
    const touchPoints = [...this.down].map(([id, [x, y]]) => ({ id, x, y, radiusX: 8, radiusY: 8 }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async start(id, [x, y]) {
    this.down.set(id, [x, y]);
    await this.send('touchStart');
  }
  async move(id, [x, y]) {
    this.down.set(id, [x, y]);
    await this.send('touchMove');
  }
  async end(id) {
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd',
      touchPoints: [...this.down].map(([i, [x, y]]) => ({ id: i, x, y })) });
  }
  async tap(id, at) {
    await this.start(id, at);
    await sleep(80);
    await this.end(id);
  }
}

async function centre(p, selector) {
  const r = await p.$eval(selector, e => {
    const b = e.getBoundingClientRect();
    return [b.x + b.width / 2, b.y + b.height / 2, b.width, b.height,
      getComputedStyle(e).visibility !== 'hidden' && b.width > 0];
  });
  return r;
}

// The point of the black beside or beneath the picture and the controls farthest from them all
// and from the screen's edges, with that distance: [x, y, clearance].
async function blackest(p) {
  return p.evaluate(() => {
    const boxes = ['screen', 'pad', 'buttons', 'bar'].map(id =>
      document.getElementById(id).getBoundingClientRect()).filter(b => b.width);
    let best = [0, 0, 0];
    for (let y = 0; y < innerHeight; y += 4) {
      for (let x = 0; x < innerWidth; x += 4) {
        let clear = Math.min(x, y, innerWidth - x, innerHeight - y);
        for (const b of boxes) {
          clear = Math.min(clear, Math.max(b.left - x, x - b.right, b.top - y, y - b.bottom));
        }
        if (clear > best[2]) best = [x, y, clear];
      }
    }
    return best;
  });
}

async function controlsClearOfThePicture(p) {
  const boxes = await p.evaluate(() => ['screen', 'pad', 'buttons'].map(id => {
    const b = document.getElementById(id).getBoundingClientRect();
    return [b.x, b.y, b.right, b.bottom];
  }));
  const [picture, ...controls] = boxes;
  for (const c of controls) {
    if (c[0] < picture[2] && picture[0] < c[2] && c[1] < picture[3] && picture[1] < c[3]) {
      fail(`a control (${c.map(Math.round)}) covers the picture (${picture.map(Math.round)})`);
    }
  }
  const { width, height } = kDevices[device];
  const turned = await p.evaluate(() => [innerWidth, innerHeight]);
  if (picture[0] < -0.5 || picture[2] > turned[0] + 0.5) fail(`the picture is cut off: ${picture}`);
  // Every button of the bar that shows is whole, inside the bar and on the screen.
  const cut = await p.evaluate(() => {
    const bar = document.getElementById('bar').getBoundingClientRect();
    return [...document.querySelectorAll('#bar button')].filter(b => b.offsetParent).map(b => {
      const r = b.getBoundingClientRect();
      const inside = r.left >= bar.left - 0.5 && r.right <= bar.right + 0.5 &&
        r.top >= bar.top - 0.5 && r.bottom <= bar.bottom + 0.5 && r.right <= innerWidth + 0.5;
      return inside ? '' : b.textContent;
    }).filter(t => t);
  });
  if (cut.length) fail(`the bar cuts off ${cut.join(', ')}`);
  return { picture, width, height };
}

async function touchPlay(browser) {
  const { page: p, errors } = await openPage(browser);
  const metrics = kDevices[device];
  await p.emulate({
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/120.0 Mobile Safari/537.36',
    viewport: { ...metrics, isMobile: true, hasTouch: true, isLandscape: metrics.width > metrics.height },
  });
  const cdp = await p.createCDPSession();
  const fingers = new Fingers(cdp);
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');

  // The controls: shown on a touch screen, each named, at least 48 CSS pixels, clear of the
  // picture; in portrait the picture spans the screen's width.
  const named = await p.evaluate(() => [...document.querySelectorAll('#pad button, #buttons button')]
    .map(b => [b.getAttribute('aria-label'), b.getBoundingClientRect().width,
      b.getBoundingClientRect().height]));
  for (const name of kNames) {
    if (!named.some(([n]) => n === name)) fail(`no control named "${name}"`);
  }
  for (const [name, w, h] of named) {
    if (name !== 'Full screen' && name !== 'Abandon' && (w < 48 || h < 48)) fail(`${name} is ${w} x ${h}`);
  }
  const { picture } = await controlsClearOfThePicture(p);
  if (device === 'phone' && picture[2] - picture[0] < metrics.width - 1) {
    fail(`the picture is ${picture[2] - picture[0]} of ${metrics.width} wide`);
  }
  const audio = () => peek(p, "window.audioContexts.map(c => c.state).join(' ')");

  // A tap on the picture starts a game; the sound starts with it.
  const [px, py] = await centre(p, '#screen');
  await fingers.tap(1, [px, py]);
  await until(() => showsAny(p, 128), 'a tap on the picture started no game');
  await until(async () => (await audio()).includes('running'), 'no sound after the first touch');

  // A finger held on Up walks Pim up; slid over to Down, it walks him back down.
  const up = await centre(p, '#pad .up'), down = await centre(p, '#pad .down');
  const before = await until(() => shirt(p), 'no Pim in play');
  await fingers.start(2, up);
  await until(async () => before - (await shirt(p)) > 28, 'a finger held on Up did not walk Pim up');
  const high = await shirt(p);
  await fingers.move(2, down);
  await until(async () => (await shirt(p)) - high > 28, 'sliding to Down did not walk Pim down');
  // Held on, Down walks him to the bottom lane and stops there. The other thumb then throws while
  // this one still holds Down: the shell flies left, through the green zone's cells beside him.
  let last = null;
  await until(async () => {
    const was = last;
    await sleep(150);
    last = await shirt(p);
    return was && last && Math.abs(was - last) < 1;
  }, 'Pim did not stop at the bottom');
  const row = Math.floor(last / 32) * 32;
  const known = new Set();
  for (let i = 0; i < 10; ++i) {
    const pixel = await region(p, 224, row, 64, 32);
    for (let y = row; y < row + 32; ++y) for (let x = 224; x < 288; ++x) known.add(pixel(x, y).join());
    await sleep(30);
  }
  const thrown = inAnyFrame(p, `pixel => {
    const known = new Set(${JSON.stringify([...known])});
    for (let y = ${row}; y < ${row + 32}; ++y)
      for (let x = 224; x < 288; ++x)
        if (!known.has(pixel(x, y).join())) return true;
    return false;
  }`, 3000);
  await fingers.tap(3, await centre(p, '#throw'));
  if (!(await thrown)) fail('Throw, with the other thumb on the pad, threw nothing');
  await fingers.end(2);

  // Pause; Abandon shows only then, and abandons the game.
  if ((await centre(p, '#abandon'))[4]) fail('Abandon shows in play');
  await fingers.tap(4, await centre(p, '#pause'));
  await until(() => showsAny(p, 64), 'Pause did not pause');
  await until(async () => (await centre(p, '#abandon'))[4], 'no Abandon in the pause');
  await fingers.tap(5, await centre(p, '#abandon'));
  await until(() => shows(p, kTitle), 'Abandon did not end the game', 15000);
  if ((await centre(p, '#abandon'))[4]) fail('Abandon stayed after the pause');

  // Mute switches all sound off, pressed while it is, and back on.
  const muted = () => p.evaluate(() => document.body.classList.contains('muted') &&
    document.getElementById('touch-mute').getAttribute('aria-pressed') === 'true');
  await fingers.tap(10, await centre(p, '#touch-mute'));
  await until(muted, 'Mute did not mute');
  await fingers.tap(11, await centre(p, '#touch-mute'));
  await until(async () => !(await muted()), 'Mute again did not bring the sound back');

  // Turned, the page lays itself out again: clear of the picture, at the new size.
  const turned = { ...metrics, width: metrics.height, height: metrics.width };
  await p.setViewport({ ...turned, isMobile: true, hasTouch: true, isLandscape: turned.width > turned.height });
  await sleep(500);
  const after = await p.evaluate(() => [innerWidth, innerHeight, visualViewport.scale]);
  if (after[0] !== turned.width || after[2] !== 1) fail(`turned, the page is ${after}`);
  await controlsClearOfThePicture(p);

  // Never a zoom, a scroll or a menu: a double tap on the black, a long press on a control.
  await fingers.tap(6, [2, 2]);
  await sleep(60);
  await fingers.tap(7, [2, 2]);
  await fingers.start(8, await centre(p, '#throw'));
  await sleep(900);
  await fingers.end(8);
  const still = await p.evaluate(() => [visualViewport.scale, scrollX, scrollY,
    String(getSelection())]);
  if (still[0] !== 1 || still[1] || still[2] || still[3]) fail(`the page moved: ${still}`);

  // A key hides the controls; the next touch brings them back.
  await p.keyboard.press('Shift');
  await until(() => p.evaluate(() => !document.body.classList.contains('touch')), 'a key left the controls');
  await fingers.tap(9, [2, 2]);
  await until(() => p.evaluate(() => document.body.classList.contains('touch')), 'a touch brought no controls');

  // Two fingers zoom the page, as any page, but not on the picture nor on the controls: each time
  // they spread from 20 CSS px apart along a diagonal to 2 x `reach` across each way. (Chromium
  // takes the first 150 px or so of a spread for its slop: the black is looked at with the
  // controls hidden, where there is room for more.)
  let pinches = 0;
  const pinch = async ([x, y], reach) => {
    const a = 20 + 2 * pinches, b = a + 1;
    ++pinches;
    await fingers.start(a, [x - 10, y - 10]);
    await fingers.start(b, [x + 10, y + 10]);
    for (let d = 10; d <= reach; d += 2) {
      await fingers.move(a, [x - d, y - d]);
      await fingers.move(b, [x + d, y + d]);
      await sleep(16);
    }
    await fingers.end(a);
    await fingers.end(b);
    await sleep(300);
    return p.evaluate(() => visualViewport.scale);
  };
  for (const on of ['#screen', '#buttons']) {
    const scale = await pinch(await centre(p, on), 60);
    if (scale !== 1) fail(`two fingers on ${on} zoomed the page to ${scale} (${device})`);
  }
  const [x, y, clear] = await blackest(p);
  const scale = await pinch([x, y], Math.min(80, clear - 4));
  if (!(scale > 1.2)) fail(`two fingers on the black at ${[x, y]} (${clear} px clear) zoomed the page to ${scale} (${device})`);
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log(`passed: played by touch on a ${device}`);
}

const browser = await launch(scratch());
await finish(() => touchPlay(browser), () => browser.close());
