// Seeks in the page, in headless Chromium: a recording chosen with "Watch a recording", paused,
// then End (the first seek far on, answered within the run), Left (5 s back: a new run of the
// program, which answers its way to there), Home and End again; each timed from the key to the
// moment the page's controls stand at the frame gone to. Uses the tests' Chromium and
// puppeteer-core, so `make web-test` first; `make bench` writes a ten-minute recording
// (/tmp/lanepop-bench-10-minutes.lanepop).
//   node bench/measure-web-seek.mjs build-web RECORDING [ROUNDS]
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [buildDir, recording, rounds = 3] = process.argv.slice(2);
if (!recording) {
  console.error('usage: measure-web-seek.mjs BUILD_DIR RECORDING [ROUNDS]');
  process.exit(2);
}
const page = path.resolve(process.env.LANEPOP_PAGE || path.join(buildDir, 'lanepop.html'));
const lib = await import(pathToFileURL(path.resolve(buildDir, 'node/lib.mjs')));
const { launch, openPage, peek, scratch, shows, sleep, until, kTitle } = lib;

const where = p => peek(p, `(() => {
  const seek = document.getElementById('seek');
  return { moment: Number(seek.getAttribute('aria-valuenow')),
    length: Number(seek.getAttribute('aria-valuemax')),
    standing: document.getElementById('play').getAttribute('aria-label') === 'Play' };
})()`);

// From the key down to the controls standing at a moment that `arrived` takes.
async function timed(p, key, arrived) {
  const start = performance.now();
  await p.keyboard.down(key);
  await p.keyboard.up(key);
  await until(async () => {
    const w = await where(p);
    return w.standing && arrived(w);
  }, `${key} did not arrive`, 60000);
  return performance.now() - start;
}

const browser = await launch(scratch());
try {
  const times = { end: [], back: [], home: [], again: [] };
  for (let round = 0; round < rounds; ++round) {
    const { page: p } = await openPage(browser, 1000, 800);
    await p.goto(pathToFileURL(page).href);
    await until(() => shows(p, kTitle), 'no title');
    const [chooser] = await Promise.all([p.waitForFileChooser(), p.click('#watch')]);
    await chooser.accept([path.resolve(recording)]);
    await until(async () => (await where(p)).moment > 500, 'the recording did not play');
    await p.click('#play');
    await until(async () => (await where(p)).standing, 'no pause');
    await sleep(300);
    const { length } = await where(p);
    times.end.push(await timed(p, 'End', w => w.moment === length));
    times.back.push(await timed(p, 'ArrowLeft', w => w.moment === length - 5000));
    times.home.push(await timed(p, 'Home', w => w.moment < 100));
    times.again.push(await timed(p, 'End', w => w.moment === length));
    await p.close();
  }
  const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)].toFixed(0);
  console.log(`the first seek to the end: ${median(times.end)} ms; 5 s back (a new run): ` +
    `${median(times.back)} ms; to the first frame (a new run): ${median(times.home)} ms; ` +
    `to the end again: ${median(times.again)} ms (medians of ${rounds})`);
} finally {
  await browser.close();
}
