// The controls of a recording watched in the page, end to end in headless Chromium: their room
// kept before any recording, so that nothing moves when one plays; the play button, the frame
// steps both ways (back by a new run of the program), the speed buttons, and the seek bar moved
// with the mouse, back and on; the viewer's keys while a button has the focus; the last frame,
// and playing on from it ends the replay. A frame gone to equals the frame shown on the way.
//   node viewer.mjs PAGE.html RECORDING   (RECORDING: a session with a game a few seconds long)
import fs from 'node:fs';
import {
  fail, finish, hash, kTitle, launch, openPage, peek, scratch, shows, sleep, until,
} from './lib.mjs';

const [pagePath, recording] = process.argv.slice(2);
const page = fs.realpathSync(pagePath);

async function press(p, key) {
  await p.keyboard.down(key);
  await sleep(60);
  await p.keyboard.up(key);
}

// What the controls say: the seek bar's moment and length, the speed, whether the watcher
// stands (the play button offers to play), whether they show, and where they and the picture are.
async function controls(p) {
  return peek(p, `(() => {
    const $ = id => document.getElementById(id);
    const box = e => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].join(); };
    const seek = $('seek');
    return { moment: Number(seek.getAttribute('aria-valuenow')),
      length: Number(seek.getAttribute('aria-valuemax')),
      speed: $('speed').textContent, standing: $('play').getAttribute('aria-label') === 'Play',
      shown: getComputedStyle($('viewer')).display !== 'none',
      // Where the layout puts the controls, shown or not.
      time: $('time').textContent, boxes: box($('screen')) + ' ' +
        ['left', 'top', 'width', 'height'].map(k => $('viewer').style[k]).join(),
      ended: document.body.classList.contains('ended') };
  })()`);
}

// The picture above the viewer's sign, which shows in the page's canvas for two seconds after
// each key or button, at its bottom left.
const kAboveSign = [0, 0, 640, 440];

// Waits for the frame to settle where the watcher stands: the same moment and picture twice in
// a row, a little apart, and a picture at all (a new run shows none until its first frame).
async function settled(p, what) {
  let last = null;
  return until(async () => {
    const now = { ...(await controls(p)), hash: await hash(p, kAboveSign) };
    const same = last && now.hash && now.hash === last.hash && now.moment === last.moment;
    last = now;
    if (!same) await sleep(150);
    return same ? now : null;
  }, what, 20000);
}

async function click(p, id) {
  await p.click('#' + id);
}

// The seek bar dragged with the mouse, from its middle to `moment`, and let go there.
async function drag(p, moment) {
  const { length } = await controls(p);
  const r = await (await p.$('#seek')).boundingBox();
  const y = r.y + r.height / 2;
  await p.mouse.move(r.x + r.width / 2, y);
  await p.mouse.down();
  await p.mouse.move(r.x + r.width * 0.9, y, { steps: 3 });
  await p.mouse.move(r.x + r.width * (moment / length), y, { steps: 3 });
  await p.mouse.up();
  const now = await controls(p);
  if (now.moment !== moment) fail(`the seek bar was let go at ${now.moment}, not ${moment}`);
}

async function watch(browser) {
  const { page: p, errors } = await openPage(browser, 900, 700);
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  const before = await controls(p);
  if (before.shown) fail('the controls of a recording show with none watched');

  const [chooser] = await Promise.all([p.waitForFileChooser(), click(p, 'watch')]);
  await chooser.accept([recording]);
  await until(async () => (await controls(p)).moment > 2500, 'the recording did not play on');
  const during = await controls(p);
  if (!during.shown) fail('no controls while a recording plays');
  if (during.boxes !== before.boxes) fail(`the page moved: ${before.boxes} to ${during.boxes}`);
  if (during.standing || during.speed !== '1x') fail(`it plays as "${during.time} ${during.speed}"`);

  await click(p, 'play');
  const paused = await settled(p, 'the play button did not pause');
  if (!paused.standing) fail('the play button did not pause');
  // Three frames on, and three back: the frame and the moment paused on again, the frames back
  // each by a new run of the program.
  const on = [];
  for (let i = 0; i < 3; ++i) {
    await click(p, 'on');
    on.push(await until(async () => {
      const s = await settled(p, 'no frame on');
      return s.hash !== (on.length ? on[on.length - 1] : paused).hash ? s : null;
    }, 'the next frame did not come'));
  }
  for (let i = 2; i >= 0; --i) {
    await click(p, 'back');
    const want = i ? on[i - 1] : paused;
    await until(async () => {
      const s = await settled(p, 'no frame back');
      return s.hash === want.hash && s.moment === want.moment && s.standing;
    }, `a frame back did not show the frame at ${want.moment} again`);
  }

  // The seek bar, on past those frames and back to them; back to the start, and on again.
  await drag(p, on[2].moment);
  await until(async () => (await settled(p, 'no frame after the seek')).hash === on[2].hash,
    `the seek bar on to ${on[2].moment} did not show the frame there`);
  await drag(p, 1000);
  const early = await settled(p, 'no frame after the seek back');
  if (!early.standing || early.moment !== 1000) fail(`the seek back stands at ${early.moment}`);
  await drag(p, paused.moment);
  await until(async () => (await settled(p, 'no frame after the seek')).hash === paused.hash,
    `the seek bar on to ${paused.moment} did not show the frame there`);
  await drag(p, 1000);
  await until(async () => (await settled(p, 'no frame after the seek back')).hash === early.hash,
    'the seek back to 1 s showed another frame the second time');

  // The speed, both ways, to its ends.
  for (const [button, times, want] of [['faster', 6, '16x'], ['slower', 6, '1/4x'],
    ['faster', 2, '1x']]) {
    for (let i = 0; i < times; ++i) await click(p, button);
    await until(async () => (await controls(p)).speed === want, `the speed did not reach ${want}`);
  }

  // The viewer's keys, whatever has the focus: a button of the page's would take Space for a
  // click of its own.
  await p.evaluate(() => document.getElementById('faster').focus());
  await press(p, 'ArrowRight');
  const keyed = await settled(p, 'no frame after Right');
  if (keyed.moment !== 6000) fail(`Right with a button focused went to ${keyed.moment}`);
  await press(p, 'Space');
  await until(async () => !(await controls(p)).standing, 'Space with a button focused did not play');
  await press(p, 'Space');
  const space = await settled(p, 'Space with a button focused did not pause');
  if (!space.standing || space.speed !== '1x') fail(`Space with a button focused: ${space.speed}`);
  await press(p, 'End');
  const last = await settled(p, 'End showed no last frame');
  if (!last.standing || last.moment !== last.length || last.ended) {
    fail(`End stands at ${last.time}${last.ended ? ', ended' : ''}`);
  }
  await sleep(500);
  if ((await controls(p)).ended) fail('the replay ended on its last frame, paused');
  await click(p, 'play');
  await until(async () => (await controls(p)).ended, 'playing on from the last frame did not end');
  if ((await controls(p)).shown) fail('the controls stayed after the replay');
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log('passed: the controls of a recording watched, and its keys');
}

const folder = scratch();
const browser = await launch(folder);
await finish(() => watch(browser), () => browser.close());
