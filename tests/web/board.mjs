// The scoreboard's pages in Chromium, with the real server on loopback: a recording sent by the
// board's form under a name with markup in it, shown as text; its Watch link opening the game's
// page (/play) with the run in its viewer, under the page's strict policy; a session played in
// that page sent straight to the board; and the page playing again offline, from its service
// worker.
//   node board.mjs SCORES LANEPOP BOARD_PAGE RECORDING
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fail, finish, kTitle, launch, openPage, scratch, shows, sleep, until } from './lib.mjs';

const [scores, lanepop, boardPage, recording] = process.argv.slice(2);
for (const needed of [scores, lanepop, path.join(boardPage, 'index.html')]) {
  if (!fs.existsSync(needed)) {
    console.log(`no ${needed}: skipped`);
    process.exit(77);
  }
}
const folder = scratch();
const server = spawn(scores, ['--listen', '127.0.0.1:0', '--data', path.join(folder, 'data'),
  '--lanepop', lanepop, '--page', boardPage], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  let said = '';
  server.stdout.on('data', d => {
    said += d;
    const found = /answering on (http:\S+)/.exec(said);
    if (found) resolve(found[1]);
  });
  server.on('exit', () => reject(new Error('lanepop-scores ended before it answered')));
});
const browser = await launch(folder);

async function press(p, key) {
  await p.keyboard.down(key);
  await sleep(100);
  await p.keyboard.up(key);
}

// What the policy refused, as the console says it.
function refusals(p) {
  const refused = [];
  p.on('console', m => {
    if (/Content Security Policy|Refused to/i.test(m.text())) refused.push(m.text());
  });
  return refused;
}

await finish(async () => {
  // The board: a recording sent with its form.
  const { page: p, errors } = await openPage(browser, 1000, 800);
  const refused = refusals(p);
  await p.goto(url);
  await (await p.$('#file')).uploadFile(recording);
  await p.type('#name', '<b>Ann</b>');
  await p.click('#submit button');
  const said = await until(async () => {
    const text = await p.$eval('#said', e => e.textContent);
    return /^(Verified|Not taken)/.test(text) && text;
  }, 'the form said nothing of the run sent', 30000);
  if (!said.startsWith('Verified: ')) fail(`the board did not take the run: ${said}`);
  await p.waitForNavigation();  // the board shows itself again with the run on it
  if ((await p.$$('li')).length !== 1) fail('the run is not on the board of all time');
  const shown = await p.$eval('li', e => [e.textContent, e.querySelector('b') !== null]);
  if (!shown[0].includes('<b>Ann</b>') || shown[1]) fail(`the name is not shown as text: ${shown}`);
  const picture = await until(() => p.$eval('li img', i => i.complete && i.naturalWidth),
    'the run has no picture', 20000);
  if (picture !== 640) fail(`the run's picture is ${picture} wide`);

  // Watch: the game's page, the run in its viewer.
  await Promise.all([p.waitForNavigation(), p.click('li a')]);
  if (!/\/play\?run=1&from=[0-9.]+$/.test(p.url())) fail(`Watch went to ${p.url()}`);
  await until(() => p.$eval('#viewer', v => v.classList.contains('shown')),
    'the viewer did not show the run', 20000);
  await until(() => p.evaluate(() => navigator.serviceWorker.controller !== null ||
                                     navigator.serviceWorker.ready.then(() => true)),
    'no service worker keeps the page', 20000);

  // A session played in the page, sent to the board.
  await p.goto(url + 'play');
  await until(() => shows(p, kTitle), 'the page at /play shows no title', 20000);
  await press(p, 'Space');
  await sleep(1500);
  await press(p, 'Escape');
  await until(() => shows(p, kTitle), 'Escape did not end the game', 15000);
  p.once('dialog', d => d.accept('Page'));
  await p.click('#send');
  const sent = await until(async () => {
    const text = await p.$eval('#line', e => e.textContent);
    return /^(On the board|The board)/.test(text) && text;
  }, 'the page said nothing of the session sent', 30000);
  if (!sent.startsWith('On the board: ')) fail(`the session was not taken: ${sent}`);

  // Offline, the page plays from what its service worker kept.
  await p.setOfflineMode(true);
  await p.reload();
  await until(() => shows(p, kTitle), 'the page did not play offline', 20000);
  await p.setOfflineMode(false);

  if (refused.length) fail(`the policy refused: ${refused.join(' | ')}`);
  if (errors.length) fail(`the pages failed: ${errors.join(' | ')}`);
  console.log(`passed: sent by the form (${said}) and by the page (${sent}), watched, offline`);
}, async () => {
  await browser.close();
  server.kill();
});
