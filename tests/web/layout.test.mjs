// Tests of the page's layout arithmetic (platform/web/layout.mjs), under Node's own test runner:
// the picture's size and scaling for the windows players have, and the controls around it.
//   node --test layout.test.mjs   (LAYOUT names the module, when not beside this file)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';

const { layout, fitPicture, kKey } = await import(process.env.LAYOUT || './layout.mjs');
// The cases that the desktop's letterbox is tested against too (FITS names their file).
const kFits = readFileSync(process.env.FITS || new URL('./picture_fits.inc', import.meta.url),
  'utf8');

function overlaps(a, b) {
  return a && b && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
    b.y < a.y + a.height;
}
function pictureBox(p) {
  return { x: p.x, y: p.y, width: p.cssWidth, height: p.cssHeight };
}

test('whole multiples with hard edges where they fill the room, sharp bilinear elsewhere', () => {
  const cases = [
    // w, h, ratio -> screen pixels, prescale, sharp
    [1280, 960, 1, 1280, 960, 2, true],
    [640, 480, 1, 640, 480, 1, true],
    [1000, 700, 1, 933, 700, 2, false],    // 1.46: enlarged twice, then smoothly down
    [560, 420, 1, 560, 420, 1, false],     // below one: smooth
    [412, 300, 2.625, 1049, 787, 2, false],  // height-bound on a phone
    [3840, 2160, 1, 2560, 1920, 4, true],
  ];
  for (const [w, h, ratio, width, height, prescale, sharp] of cases) {
    assert.deepEqual(fitPicture(w, h, ratio), { width, height, prescale, sharp }, `${w}x${h}@${ratio}`);
  }
});

test('the fit is the desktop\'s, on every case of the table they share', () => {
  const cases = [...kFits.matchAll(/^\{(\d+), (\d+), (\d+), (\d+), (\d+), (true|false)\},$/gm)];
  assert.ok(cases.length >= 10, 'the shared cases');
  for (const [, w, h, width, height, prescale, sharp] of cases) {
    assert.deepEqual(fitPicture(Number(w), Number(h), 1),
      { width: Number(width), height: Number(height), prescale: Number(prescale),
        sharp: sharp === 'true' }, `${w}x${h}`);
  }
});

test('a desktop window: the picture as tall as it may be, the bar beside or beneath it', () => {
  const cases = [
    // width, height, ratio, least share of the height, sharp
    [1920, 969, 1, 0.95, true],   // a browser on a 1080p monitor: twice, hard-edged
    [1366, 657, 1, 0.95, false],  // a laptop
    [1536, 730, 1.25, 0.95, false],
    [1280, 577, 1.5, 0.95, false],
  ];
  for (const [width, height, ratio, share, sharp] of cases) {
    const { picture, bar, pad, buttons, viewer } = layout({ width, height, ratio });
    assert.ok(picture.cssHeight >= share * height, `${width}x${height}: ${picture.cssHeight}`);
    assert.equal(picture.sharp, sharp, `${width}x${height}`);
    assert.ok(!overlaps(pictureBox(picture), bar), `${width}x${height}: the bar over the picture`);
    assert.ok(viewer && viewer.width >= 160, `${width}x${height}: no room for the viewer`);
    for (const other of [pictureBox(picture), bar])
      assert.ok(!overlaps(viewer, other), `${width}x${height}: the viewer over another`);
    assert.equal(pad, null);
    assert.equal(buttons, null);
  }
  // A game site's frame of 800 x 450: at least 560 x 420.
  const frame = layout({ width: 800, height: 450 }).picture;
  assert.ok(frame.cssWidth >= 560 && frame.cssHeight >= 420, `${frame.cssWidth}x${frame.cssHeight}`);
  // Full screen: nothing but the picture.
  const full = layout({ width: 1920, height: 1080, fullScreen: true });
  assert.equal(full.bar, null);
  assert.equal(full.viewer, null);
  assert.deepEqual([full.picture.x, full.picture.y, full.picture.cssHeight], [320, 60, 960]);
});

test('touch: the whole width of a phone in portrait, controls for thumbs, none over the picture', () => {
  const devices = [
    // width, height, ratio, insets
    [412, 915, 2.625, { top: 24 }],                        // a phone in portrait
    [915, 412, 2.625, { left: 24 }],                       // the same turned
    [393, 852, 3, { top: 59, bottom: 34 }],                // a phone with a notch
    [852, 393, 3, { left: 59, right: 59, bottom: 21 }],
    [820, 1180, 2, {}],                                    // a tablet
    [1180, 820, 2, {}],
  ];
  for (const [width, height, ratio, insets] of devices) {
    const what = `${width}x${height}`;
    const { picture, pad, buttons, bar, viewer } = layout({ width, height, ratio, insets,
      touch: true });
    const p = pictureBox(picture);
    for (const [name, r] of [['pad', pad], ['buttons', buttons], ['bar', bar], ['viewer', viewer]]) {
      assert.ok(r, `${what}: no ${name}`);
      assert.ok(!overlaps(p, r), `${what}: the ${name} over the picture`);
      if (name !== 'viewer')
        assert.ok(!overlaps(viewer, r), `${what}: the viewer over the ${name}`);
      const { top = 0, right = 0, bottom = 0, left = 0 } = insets;
      assert.ok(r.x >= left - 1e-9 && r.y >= top - 1e-9 && r.x + r.width <= width - right + 1e-9 &&
        r.y + r.height <= height - bottom + 1e-9, `${what}: the ${name} outside the safe area`);
    }
    assert.ok(pad.width >= 3 * 48 && pad.height >= 3 * 48 && kKey >= 48, what);
    assert.ok(p.x >= (insets.left || 0) && p.y >= (insets.top || 0), `${what}: in the safe area`);
    if (height > width && width < 600) {
      const room = width - (insets.left || 0) - (insets.right || 0);
      assert.ok(room - p.width < 1 / ratio + 1e-9, `${what}: ${p.width} of ${room} wide`);
    }
  }
});
