// The page's play checks, the same in each browser engine (tests/web/drivers.mjs), from a local
// server: the title; Space, an arrow and P; the pause of a lost focus; "Save this session" during a
// pause, whose download plays in the page to the frame shown at the click; the end of a run, its
// line, and a new start; a recording made by the Linux build, watched to its last frame and score
// lines, and again with the viewer's keys; and no error reported by the page all along.
//   node engines.mjs PAGE.html chromium|firefox|webkit RECORDING FRAME LINES [SAVED]
// FRAME and LINES are the Linux build's hashes of the recording's last frame and score lines (as
// tests/e2e/xprobe.cpp makes them); SAVED, when given, is where the saved session is written, and
// its paused frame's hash printed, for the Linux build to watch.
import fs from 'node:fs';
import { kEngines, openBrowser } from './drivers.mjs';
import { Failure, fail, kHashSource, kScoreLines, scratch, serve, sleep, until } from './lib.mjs';

const [pagePath, engine, recording, frame, lines, savedPath] = process.argv.slice(2);
if (!fs.existsSync(kEngines[engine] || '')) {
  console.log(`no ${engine} here (${kEngines[engine]}): skipped`);
  process.exit(77);
}
const page = fs.realpathSync(pagePath);

// What the checks read of the page, in the page: the game's canvas and the page's state.
const kLook = `(() => {
  const hash = ${kHashSource};
  const c = document.getElementById('canvas');
  const data = () => c.getContext('2d').getImageData(0, 0, 640, 480).data;
  const at = (d, x, y) => [d[4 * (y * 640 + x)], d[4 * (y * 640 + x) + 1], d[4 * (y * 640 + x) + 2]];
  const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 4);
  const cells = [[5, 133], [5, 197], [5, 261], [5, 325], [613, 165], [613, 229], [613, 293]];
  window.look = {
    title: () => near(at(data(), 42, 250), [16, 16, 111]),
    lanes: grey => { const d = data(); return cells.some(([x, y]) => near(at(d, x, y), [grey, grey, grey])); },
    // Pim's shirt: the mean height of its pixels in the green zone.
    shirt: () => {
      const d = data();
      let n = 0, sy = 0;
      for (let y = 128; y < 352; ++y)
        for (let x = 224; x < 416; ++x)
          if (near(at(d, x, y), [52, 140, 226])) { ++n; sy += y; }
      return n ? sy / n : null;
    },
    hash: () => hash(data(), 0, 0, 640, 480, null),
    lines: () => hash(data(), ${kScoreLines[0].join(', ')}, ${JSON.stringify(kScoreLines[1])}),
    ended: () => document.body.classList.contains('ended'),
    // Every frame from now on, until the page shows the end: whether one had the hash of frame,
    // and one after it the score lines of lines, and the last one's hash.
    watch: (frame, lines) => {
      window.watched = { frame: false, lines: false, last: '' };
      const step = () => {
        if (document.body.classList.contains('ended')) return;
        watched.last = hash(data(), 0, 0, 640, 480, null);
        watched.frame = watched.frame || watched.last === frame;
        watched.lines = watched.lines || (watched.frame && look.lines() === lines);
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    },
    // A file dropped on the page, from its bytes in base64.
    drop: (name, base64) => {
      const bytes = Uint8Array.from(atob(base64), ch => ch.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], name));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true,
        cancelable: true }));
    },
    // "Save this session": what it downloads, caught on its way, in base64.
    save: () => new Promise(resolve => {
      const make = URL.createObjectURL;
      URL.createObjectURL = blob => {
        URL.createObjectURL = make;
        blob.arrayBuffer().then(b => resolve(btoa(String.fromCharCode(...new Uint8Array(b)))));
        return make.call(URL, blob);
      };
      document.getElementById('save').click();
    }),
  };
})()`;

const ask = (b, what, ...args) => b.run(new Function('what', 'args', 'return look[what](...args)'),
  what, args);

async function press(b, key) {
  await b.key(key, true);
  await sleep(100);
  await b.key(key, false);
}

async function checks(b, url) {
  await b.goto(url);
  await b.run(new Function(kLook));
  await until(() => ask(b, 'title'), 'no title on the canvas', 20000);

  await press(b, ' ');
  await until(() => ask(b, 'lanes', 128), 'Space started no game');
  const before = await until(() => ask(b, 'shirt'), 'no Pim in play');
  await press(b, 'ArrowUp');
  await until(async () => before - (await ask(b, 'shirt')) > 28, 'the arrow did not move Pim up');
  await press(b, 'p');
  await until(() => ask(b, 'lanes', 64), 'P did not pause');
  await press(b, 'p');
  await until(() => ask(b, 'lanes', 128), 'P did not resume');
  await b.run(() => window.dispatchEvent(new FocusEvent('blur')));
  await until(() => ask(b, 'lanes', 64), 'losing the focus did not pause');
  await b.run(() => window.dispatchEvent(new FocusEvent('focus')));

  // Saved in the pause, the session plays to the paused frame shown at the click, and ends.
  await sleep(500);
  const paused = await ask(b, 'hash');
  const saved = await ask(b, 'save');
  if (!saved || !atob(saved).startsWith('LANEPOP\x1a')) fail('Save this session gave no recording');
  if (savedPath) fs.writeFileSync(savedPath, Buffer.from(saved, 'base64'));
  await ask(b, 'watch', paused, '');
  await ask(b, 'drop', 'saved.lanepop', saved);
  await until(() => ask(b, 'ended'), 'the saved session did not play to its end', 30000);
  if (!(await b.run(() => watched.frame))) fail('the saved session never showed the frame of the click');
  if ((await b.run(() => watched.last)) !== paused) fail('the saved session ended on another frame');

  // After the end, Space plays again; Escape on the title ends the run, with its line.
  await press(b, ' ');
  await until(() => ask(b, 'title'), 'Space after the end started no run');
  await press(b, 'Escape');
  await until(() => ask(b, 'ended'), 'Escape on the title did not end the run');
  const line = await b.run(() => document.getElementById('ended').textContent);
  if (line !== 'Lanepop has ended. Press Space to play again.') fail(`the end said "${line}"`);
  await press(b, ' ');
  await until(() => ask(b, 'title'), 'Space did not start the program again');

  // The Linux build's recording, watched to its last frame and score lines.
  await ask(b, 'watch', frame, lines);
  await ask(b, 'drop', 'linux.lanepop', fs.readFileSync(recording).toString('base64'));
  await until(() => ask(b, 'ended'), 'the recording did not play to its end', 60000);
  const seen = await b.run(() => watched);
  if (!seen.frame) fail("the recording never showed the Linux build's last frame");
  if (!seen.lines) fail("the recording's title never showed the Linux build's score lines");

  // The viewer's keys on it: End stands on its last frame, the title with the score lines; Left
  // goes 5 s back, into the pause after the game, which holds its last frame, and Home to the
  // first frame, each in a new run of the program; End and Space again play on from the end,
  // which ends the replay.
  await ask(b, 'drop', 'linux.lanepop', fs.readFileSync(recording).toString('base64'));
  await until(() => ask(b, 'title'), 'the recording did not start again');
  const atTheEnd = async what => {
    await press(b, 'End');
    await until(async () => (await ask(b, 'lines')) === lines, what, 20000);
  };
  await atTheEnd('End did not show the last frame');
  await sleep(500);
  if (await ask(b, 'ended')) fail('the replay did not stand on its last frame');
  await ask(b, 'watch', frame, '');
  await press(b, 'ArrowLeft');
  await until(() => b.run(() => watched.frame), 'Left did not go back into the pause after the game');
  await press(b, 'Home');
  await until(() => ask(b, 'title'), 'Home did not show the title of the first frame');
  await atTheEnd('End did not go to the last frame again');
  await press(b, ' ');
  await until(() => ask(b, 'ended'), 'Space on the last frame did not end the replay');

  const errors = await b.errors();
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  return paused;
}

// Should WebKitGTK's page process die all the same (see drivers.mjs), the checks run again, up to
// twice, each time in a fresh browser. Anything else fails at once.
const kPageLost = /page crash or hang|Could not parse script result/;

async function checksInAFreshBrowser(folder, url) {
  for (let attempt = 1; ; ++attempt) {
    try {
      browser = await openBrowser(engine, folder);
      return await checks(browser, url);
    } catch (e) {
      const lost = browser && (browser.crashed || kPageLost.test(e.message));
      if (engine !== 'webkit' || attempt > 2 || !(e instanceof Failure) || !lost) throw e;
      console.error(`WebKit lost the page (${e.message}): the checks once more`);
      await browser.close().catch(() => {});
      browser = null;
    }
  }
}

const folder = scratch();
const site = await serve({ '/lanepop.html': page });
let status = 0, browser = null;
try {
  const paused = await checksInAFreshBrowser(folder, site.url + '/lanepop.html');
  console.log(savedPath ? `${savedPath} ${paused}` : `passed: the page plays in ${engine}`);
} catch (e) {
  console.log(e instanceof Failure ? `FAIL (${engine}): ${e.message}` : e.stack);
  status = 1;
} finally {
  if (browser) await browser.close().catch(() => {});
  site.close();
}
process.exit(status);
