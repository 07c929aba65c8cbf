// Tests of the browser build, end to end in headless Chromium, each from the built lanepop.html:
//   node e2e.mjs PAGE.html page file|server   a player on the page: the title, a game played
//                                             with the keys, the pause and the focus, sound after
//                                             the first key, M's mute, the end and a new start,
//                                             full screen, and nothing asked of the network or kept
//   node e2e.mjs SITE/index.html page site    the same on the page of a site, which asks for its
//                                             WebAssembly alone; served as another type, that
//                                             still plays; missing, the page says so
//   node e2e.mjs PAGE.html iframe             in a frame of a game site: a click on the game
//                                             gives it the keys, after a click elsewhere too;
//                                             F11 says that the site allows no full screen
//   node e2e.mjs PAGE.html watch FILE FRAME SCORES
//                                             the recording FILE, chosen on the page, plays to the
//                                             frame and score lines (hashes of xprobe's kind)
//   node e2e.mjs PAGE.html play-and-save DIR  a session played, saved to DIR; prints the hashes
//                                             of its last frame and score lines
//   node e2e.mjs PAGE.html damaged            a foreign file dropped on the page: its line, and
//                                             the page goes on
//   node e2e.mjs PAGE.html pad                a pad through the Gamepad API plays
//   node e2e.mjs PAGE.html daily              "Today's game": its line on the title, through a
//                                             game and the next start; its session saved as the
//                                             day's, with the day in its header
import fs from 'node:fs';
import path from 'node:path';
import {
  countFramesPut, fail, finish, hash, inAnyFrame, kScoreLines, kTitle, launch, near, openPage, peek,
  region, scratch, serve, shows, sleep, until, watchFor,
} from './lib.mjs';

const [pagePath, test, ...rest] = process.argv.slice(2);
const page = fs.realpathSync(pagePath);

// The grey cells at the two ends of the lanes: at full brightness in play, half under the
// pause's shade. Scuttlers come in over them, so a look counts if any of them shows it.
const kEndCells = [[5, 133], [5, 197], [5, 261], [5, 325], [613, 165], [613, 229], [613, 293]];
const kLaneCell = kEndCells.map(([x, y]) => [x, y, [128, 128, 128]]);
const kDimmedLaneCell = kEndCells.map(([x, y]) => [x, y, [64, 64, 64]]);
async function showsAny(frame, looks) {
  for (const look of looks)
    if (await shows(frame, look)) return true;
  return false;
}
const kShirt = [52, 140, 226];
const kEnded = 'Lanepop has ended. Press Space to play again.';

// Where Pim's shirt is on the canvas (in the green zone): its pixels' mean x and y, or null.
async function shirt(p) {
  const pixel = await region(p, 224, 128, 192, 224);
  let n = 0, sx = 0, sy = 0;
  for (let y = 128; y < 352; ++y) {
    for (let x = 224; x < 416; ++x) {
      if (near(pixel(x, y), kShirt, 0)) {
        ++n;
        sx += x;
        sy += y;
      }
    }
  }
  return n ? [sx / n, sy / n] : null;
}

// The two cells of the green zone to the left of Pim, in his row: no Scuttler is ever there, and
// a shell thrown to the left flies through them.
function besidePim(pim) {
  const row = Math.floor(pim[1] / 32);
  return [224, row * 32, 64, 32];
}
async function colours(p, [x0, y0, w, h]) {
  const pixel = await region(p, x0, y0, w, h);
  const seen = new Set();
  for (let y = y0; y < y0 + h; ++y)
    for (let x = x0; x < x0 + w; ++x) seen.add(pixel(x, y).join());
  return seen;
}
// Whether a colour the cells have not had (a shell, its trail) shows in them: the source of a
// test for inAnyFrame.
function somethingNewIn([x0, y0, w, h], known) {
  return `pixel => {
    const known = new Set(${JSON.stringify([...known])});
    for (let y = ${y0}; y < ${y0 + h}; ++y)
      for (let x = ${x0}; x < ${x0 + w}; ++x)
        if (!known.has(pixel(x, y).join())) return true;
    return false;
  }`;
}

// A key pressed and let go a tenth of a second later, as a player's finger does: Pim walks while
// an arrow is held.
async function press(p, key) {
  await p.keyboard.down(key);
  await sleep(100);
  await p.keyboard.up(key);
}

async function endedLine(frame) {
  return frame.evaluate(() => {
    const e = document.getElementById('ended');
    return getComputedStyle(e).display !== 'none' ? e.textContent : '';
  });
}

// `where` the page is from, for what the test says; `also`, what else it may ask for.
async function playOnThePage(browser, url, where, also = []) {
  const { page: p, requests, errors } = await openPage(browser);
  await p.goto(url);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  const audio = () => peek(p, "window.audioContexts.map(c => c.state).join(' ')");
  if ((await audio()).includes('running')) fail('sound ran before any key');

  await press(p, 'Space');
  await until(() => showsAny(p, kLaneCell), 'Space started no game');
  await until(async () => (await audio()).includes('running'), 'no sound after the first key');

  // Pim walks up a cell, and throws: the shell flies off to his left.
  const before = await until(async () => (await shirt(p)), 'no Pim in play');
  await press(p, 'ArrowUp');
  await until(async () => {
    const now = (await shirt(p));
    return now && before[1] - now[1] > 28;
  }, 'the arrow did not move Pim up');
  let after = null;  // where he stands once he has stopped
  await until(async () => {
    const was = after;
    await sleep(150);
    after = (await shirt(p));
    return was && after && Math.abs(was[1] - after[1]) < 2;
  }, 'Pim did not stop');
  const cells = besidePim(after), known = new Set();
  for (let i = 0; i < 10; ++i) {
    for (const c of await colours(p, cells)) known.add(c);
    await sleep(30);
  }
  const thrown = inAnyFrame(p, somethingNewIn(cells, known), 3000);
  await press(p, 'Space');
  if (!(await thrown)) fail('Space threw no shell');

  // P pauses and resumes; so does the page losing the focus.
  await press(p, 'KeyP');
  await until(() => showsAny(p, kDimmedLaneCell), 'P did not pause');
  await sleep(300);
  if (!(await showsAny(p, kDimmedLaneCell))) fail('the pause did not hold');
  // The pause shows its still once; then the page puts nothing into its canvas until P.
  await p.evaluate(countFramesPut);
  await sleep(500);
  const puts = await peek(p, 'window.framesPut');
  if (puts) fail(`the pause put ${puts} frames into the canvas in half a second`);
  await press(p, 'KeyP');
  await until(() => showsAny(p, kLaneCell), 'P did not resume');
  if (!(await peek(p, 'window.framesPut'))) fail('the game went on without a put into the canvas');
  await p.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await until(() => showsAny(p, kDimmedLaneCell), 'losing the focus did not pause');
  await p.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  await press(p, 'KeyP');
  await until(() => showsAny(p, kLaneCell), 'P did not resume after the focus came back');

  const scrolled = await p.evaluate(() => [scrollX, scrollY, document.scrollingElement.scrollTop]);
  if (scrolled.some(v => v !== 0)) fail(`the page scrolled: ${scrolled}`);

  // M switches all sound off and on; typed into a text field of the page, it is the field's.
  const muted = () => peek(p, "document.body.classList.contains('muted')");
  await press(p, 'KeyM');
  await until(muted, 'M did not mute');
  await p.evaluate(() => {
    const field = document.body.appendChild(document.createElement('input'));
    field.id = 'field';
    field.focus();
  });
  await p.keyboard.type('m m');
  await sleep(300);
  const typed = await p.evaluate(() => document.getElementById('field').value);
  if (typed !== 'm m' || !(await muted())) fail(`typed into a field: "${typed}", and the mute switched`);
  await p.evaluate(() => document.getElementById('field').remove());
  await press(p, 'KeyM');
  await until(async () => !(await muted()), 'M again did not bring the sound back');
  if (!(await showsAny(p, kLaneCell))) fail('typing into a field reached the game');
  // The bar's Mute does what M does, pressed with its sign while the sound is off; the mute goes
  // on into the next run (where M brings the sound back, below).
  const signed = () => p.evaluate(() => getComputedStyle(document.getElementById('sound-off'))
    .display !== 'none' && document.getElementById('mute').getAttribute('aria-pressed') === 'true');
  await p.click('#mute');
  await until(muted, "the bar's Mute did not mute");
  if (!(await signed())) fail('no sign of the mute in the bar');

  // F11 asks for full screen, and again for the page.
  await press(p, 'F11');
  await until(() => p.evaluate(() => !!document.fullscreenElement), 'F11 asked for no full screen');
  await press(p, 'F11');
  await until(() => p.evaluate(() => !document.fullscreenElement), 'F11 did not leave full screen');

  // Escape abandons the game; Escape on the title ends the program; Space starts it anew.
  await press(p, 'Escape');
  await until(() => shows(p, kTitle), 'no title after the game', 15000);
  await press(p, 'Escape');
  await until(async () => (await endedLine(p)) === kEnded, 'Escape on the title left no line');
  await press(p, 'Space');
  await until(() => shows(p, kTitle), 'Space did not start the program again');
  if (await endedLine(p)) fail('the line stayed after the new start');
  await press(p, 'KeyM');
  await until(async () => !(await muted()), 'the new run was not muted: M did not unmute it');
  if (await signed()) fail('the sign of the mute stayed');

  // Nothing asked of the network but the page (what it holds comes as data: addresses), nothing
  // kept.
  const others = requests.filter(r => r !== url && !also.includes(r) && !/^(data|blob):/.test(r))
    .map(r => r.slice(0, 80));
  if (others.length) fail(`the page asked for ${others.join(' ')}`);
  const kept = await p.evaluate(async () => {
    const stored = [];
    try {
      if (localStorage.length) stored.push('localStorage');
      if (sessionStorage.length) stored.push('sessionStorage');
    } catch (e) {
      // A page from the disk may have no storage at all.
    }
    if (document.cookie) stored.push('cookies');
    if (indexedDB.databases && (await indexedDB.databases()).length) stored.push('IndexedDB');
    return stored.join(' ');
  });
  if (kept) fail(`the page kept ${kept}`);

  // Asked to, the page starts muted.
  await p.goto(url + '?muted=1');
  await until(() => shows(p, kTitle), 'no title on the canvas with ?muted=1');
  if (!(await muted()) || !(await signed())) fail('?muted=1 did not start muted');
  await press(p, 'KeyM');
  await until(async () => !(await muted()), 'M did not bring the sound back after ?muted=1');
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log(`passed: the page ${where}`);
}

async function inAFrame(browser) {
  // The site at 127.0.0.1, the game's frame from another origin (localhost), as a game site
  // holds it.
  const files = { '/lanepop.html': page };
  const site = await serve(files);
  files['/'] = { text: '<!doctype html><title>A game site</title><body style="margin:0">' +
      '<button id="elsewhere" style="width:200px;height:40px">Elsewhere</button>' +
      `<iframe src="${site.url.replace('127.0.0.1', 'localhost')}/lanepop.html" ` +
      'style="display:block;width:700px;height:560px;border:0"></iframe></body>' };
  try {
    const { page: p, errors } = await openPage(browser, 900, 700);
    await p.goto(site.url + '/');
    const frame = await until(() => p.frames().find(f => f.url().endsWith('/lanepop.html')),
      'no frame');
    await until(() => shows(frame, kTitle), 'no title in the frame');
    const game = await (await p.$('iframe')).boundingBox();
    // The frame is of another process: the browser sends it the keys once it has heard that the
    // frame took the focus, which a busy machine may make later than the next key.
    const click = async () => {
      await p.mouse.click(game.x + game.width / 2, game.y + game.height / 2);
      await until(() => frame.evaluate(() => document.hasFocus()),
        'a click gave the frame no focus');
    };
    await click();
    await press(p, 'Space');
    await until(() => showsAny(frame, kLaneCell), 'a click on the game did not give it the keys');
    // A click elsewhere takes the keys (and the focus: the game pauses); one on the game gives
    // them back.
    await p.click('#elsewhere');
    await until(() => showsAny(frame, kDimmedLaneCell), 'the frame kept the focus');
    await press(p, 'KeyP');
    await sleep(300);
    if (!(await showsAny(frame, kDimmedLaneCell))) fail('a key pressed elsewhere reached the game');
    await click();
    await press(p, 'KeyP');
    await until(() => showsAny(frame, kLaneCell), 'the keys did not come back with a click');
    // The site does not allow its frame full screen: F11 says so, where it would do nothing.
    await press(p, 'F11');
    await until(() => frame.evaluate(() => /Full screen is not allowed/.test(
      document.getElementById('line').textContent)), 'F11 in a frame without full screen said nothing');
    if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
    console.log('passed: in a frame, the keys come back with a click');
  } finally {
    site.close();
  }
}

async function choose(p, file) {
  const [chooser] = await Promise.all([p.waitForFileChooser(), p.click('#watch')]);
  await chooser.accept([file]);
}

async function watch(browser, file, frame, lines) {
  const { page: p, errors } = await openPage(browser, 700, 600);
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  const watched = watchFor(p, frame, lines, 60000);
  await choose(p, file);
  const seen = await watched;
  if (!seen.frame) fail('the recording never showed its last frame');
  if (!seen.lines) fail("the recording's title never showed its score lines");
  await until(async () => (await endedLine(p)) === kEnded, 'the replay did not end', 20000);
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log('passed: the recording played to the same last frame and score lines');
}

async function playAndSave(browser, folder) {
  const { page: p, errors } = await openPage(browser, 700, 600);
  const cdp = await p.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  await press(p, 'Space');
  await until(() => showsAny(p, kLaneCell), 'Space started no game');
  for (const key of ['ArrowUp', 'Space', 'ArrowLeft', 'Space', 'ArrowDown', 'Space', 'ArrowRight',
    'Space', 'ArrowUp', 'ArrowUp', 'Space']) {
    await press(p, key);
    await sleep(250);
  }
  await press(p, 'Escape');
  await sleep(1000);  // the game's last frame stays through the pause after it
  const frame = await hash(p);
  await until(() => shows(p, kTitle), 'no title after the game', 15000);
  await sleep(300);
  const lines = await hash(p, ...kScoreLines);
  await press(p, 'Escape');
  await until(async () => (await endedLine(p)) === kEnded, 'Escape on the title left no line');
  await p.click('#save');
  const saved = await until(() => fs.readdirSync(folder).find(f => /^lanepop-\d{8}-\d{6}\.lanepop$/.test(f)),
    'nothing was saved');
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log(`${path.join(folder, saved)} ${frame} ${lines}`);
}

// Whether the title's line of today's game shows: white text, centred beneath the instructions.
async function saysTheDay(frame) {
  const pixel = await region(frame, 224, 318, 192, 16);
  for (let y = 318; y < 334; ++y)
    for (let x = 224; x < 416; ++x)
      if (near(pixel(x, y), [255, 255, 255], 8)) return true;
  return false;
}

async function daily(browser) {
  const { page: p, errors } = await openPage(browser);
  const downloads = scratch();
  const cdp = await p.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  if (await saysTheDay(p)) fail('an ordinary session says a day');
  await p.click('#daily');
  await until(() => saysTheDay(p), "Today's game did not say its day on the title");
  await press(p, 'Space');
  await until(() => showsAny(p, kLaneCell), "Space started no game of today's");
  await press(p, 'Escape');
  await until(async () => (await shows(p, kTitle)) && (await saysTheDay(p)),
    'the title after the game did not say the day', 15000);
  await press(p, 'Escape');
  await until(async () => (await endedLine(p)) === kEnded, 'Escape on the title left no line');
  await p.click('#save');
  const today = new Date().toISOString().slice(0, 10);
  const kName = new RegExp(`^daily-${today}-\\d{6}\\.lanepop$`);
  const saved = await until(() => fs.readdirSync(downloads).find(f => kName.test(f)),
    `no daily-${today}-HHMMSS.lanepop saved`);
  // The header: magic, format 2, the rules' version, then the day as a varint.
  const bytes = fs.readFileSync(path.join(downloads, saved));
  let at = 10 + bytes[9], day = 0;
  for (let shift = 0; ; shift += 7) {
    day += (bytes[at] & 0x7f) * 2 ** shift;
    if (!(bytes[at++] & 0x80)) break;
  }
  if (bytes[8] !== 2 || String(day) !== today.replace(/-/g, ''))
    fail(`the saved session's header says format ${bytes[8]}, day ${day}`);
  await press(p, 'Space');
  await until(async () => (await shows(p, kTitle)) && (await saysTheDay(p)),
    'the start after the end was no game of the day');
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log("passed: today's game on the page, its day on the title and in its session");
}

async function damaged(browser) {
  const { page: p, errors } = await openPage(browser, 700, 600);
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  await p.evaluate(() => {
    const files = new DataTransfer();
    files.items.add(new File(['not a recording at all'], 'holiday.lanepop'));
    const drop = new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true });
    document.body.dispatchEvent(drop);
  });
  const want = 'lanepop: holiday.lanepop is not a Lanepop recording';
  await until(() => p.evaluate(w => document.getElementById('line').textContent === w, want),
    `no line "${want}"`);
  await until(() => shows(p, kTitle), 'the page did not go on');
  await press(p, 'Space');
  await until(() => showsAny(p, kLaneCell), 'the page went on, but not for keys');
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log('passed: a foreign file gets its line, and the page goes on');
}

// A pad as the browser's Gamepad API shows it (the standard mapping), plugged in once the title
// shows: A starts a game, Y mutes and brings the sound back, Back pauses and resumes it, Start
// abandons it. A pad is not an event
// source but a state the game samples each frame, so a press and its release must each be
// sampled to count: a push waits, after each, for the game's next look at the pad (counted in
// getGamepads), however late a busy machine makes it.
async function pad(browser) {
  const { page: p, errors } = await openPage(browser, 700, 600);
  await p.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    window.pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true,
      mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0], buttons };
    window.padLooks = 0;
    navigator.getGamepads = () => (++window.padLooks, [window.pad]);
  });
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title on the canvas');
  await p.evaluate(() => {
    const plugged = new Event('gamepadconnected');
    plugged.gamepad = window.pad;
    window.dispatchEvent(plugged);
  });
  // Sets the button and gives the number of looks the game had taken before it.
  const button = (index, down) => p.evaluate((i, d) => {
    Object.assign(window.pad.buttons[i], { pressed: d, touched: d, value: d ? 1 : 0 });
    window.pad.timestamp += 1;
    return window.padLooks;
  }, index, down);
  const looked = async before => {
    await until(() => p.evaluate(n => window.padLooks > n, before),
      'the game never looked at the pad');
  };
  const push = async index => {
    await looked(await button(index, true));
    await looked(await button(index, false));
  };
  const [kA, kY, kBack, kStart] = [0, 3, 8, 9];
  await push(kA);
  await until(() => showsAny(p, kLaneCell), 'A on the pad started no game');
  const muted = () => peek(p, "document.body.classList.contains('muted')");
  await push(kY);
  await until(muted, 'Y on the pad did not mute');
  await push(kY);
  await until(async () => !(await muted()), 'Y on the pad did not bring the sound back');
  await push(kBack);
  await until(() => showsAny(p, kDimmedLaneCell), 'Back on the pad did not pause');
  await push(kBack);
  await until(() => showsAny(p, kLaneCell), 'Back on the pad did not resume');
  await push(kStart);
  await until(() => shows(p, kTitle), 'Start on the pad did not abandon the game', 15000);
  if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
  console.log('passed: a pad through the Gamepad API starts, pauses, resumes and abandons a game');
}

// The page of a site and its WebAssembly beside it: played through when served as WebAssembly;
// served as anything else, it still comes to the title; without it, the page says what is
// missing.
async function ofASite(browser) {
  const dir = path.dirname(page);
  const wasm = fs.readdirSync(dir).find(name => /^lanepop-[0-9a-f]{16}\.wasm$/.test(name));
  if (!wasm) fail(`no lanepop-HASH.wasm beside ${page}`);
  const code = type => ({ path: path.join(dir, wasm), type });
  const withIt = async (files, test) => {
    const site = await serve({ '/index.html': page, ...files });
    try {
      await test(site.url + '/index.html', site.url + '/' + wasm);
    } finally {
      site.close();
    }
  };
  await withIt({ ['/' + wasm]: code('application/wasm') },
    (url, codeUrl) => playOnThePage(browser, url, 'of a site', [codeUrl]));
  await withIt({ ['/' + wasm]: code('application/octet-stream') }, async url => {
    const { page: p, errors } = await openPage(browser);
    await p.goto(url);
    await until(() => shows(p, kTitle), 'no title with the WebAssembly served as another type');
    if (errors.length) fail(`errors on the page: ${errors.join('; ')}`);
    await p.close();
  });
  await withIt({}, async url => {
    const { page: p } = await openPage(browser);
    await p.goto(url);
    const said = () => p.evaluate(() => document.getElementById('line').textContent);
    await until(async () => (await said()).includes(`${wasm}, did not load: 404`),
      'the page did not say that its WebAssembly is missing');
    await p.close();
  });
  console.log('passed: the page of a site, its WebAssembly served either way, and missing');
}

const folder = scratch();
const browser = await launch(folder);
await finish(async () => {
  if (test === 'page' && rest[0] === 'file') {
    await playOnThePage(browser, 'file://' + page, 'from the disk');
  } else if (test === 'page' && rest[0] === 'site') {
    await ofASite(browser);
  } else if (test === 'page') {
    const site = await serve({ '/lanepop.html': page });
    try {
      await playOnThePage(browser, site.url + '/lanepop.html', 'from a server');
    } finally {
      site.close();
    }
  } else if (test === 'iframe') await inAFrame(browser);
  else if (test === 'watch') await watch(browser, fs.realpathSync(rest[0]), rest[1], rest[2]);
  else if (test === 'play-and-save') await playAndSave(browser, fs.realpathSync(rest[0]));
  else if (test === 'damaged') await damaged(browser);
  else if (test === 'pad') await pad(browser);
  else if (test === 'daily') await daily(browser);
  else fail(`no test ${test}`);
}, () => browser.close());
