// Makes the README's pictures of the page on a phone: the title in portrait and a game in
// landscape, in headless Chromium's emulation of a phone, played by touch. After `make web-test`:
//   node build-web/node/screenshots.mjs build-web/lanepop.html docs
import fs from 'node:fs';
import path from 'node:path';
import { kTitle, launch, scratch, shows, sleep, until } from './lib.mjs';

const [pagePath, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: screenshots.mjs PAGE.html FOLDER');
  process.exit(2);
}
const page = fs.realpathSync(pagePath);
const phone = (width, height) => ({
  userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0 Mobile Safari/537.36',
  viewport: { width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    isLandscape: width > height },
});

async function touch(cdp, selector, p, ms) {
  const [x, y] = await p.$eval(selector, e => {
    const b = e.getBoundingClientRect();
    return [b.x + b.width / 2, b.y + b.height / 2];
  });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const browser = await launch(scratch());
try {
  const p = await browser.newPage();
  const cdp = await p.createCDPSession();
  await p.emulate(phone(390, 844));
  await p.goto('file://' + page);
  await until(() => shows(p, kTitle), 'no title');
  await sleep(700);  // the prompt lit
  await p.screenshot({ path: path.join(out, 'page-phone.png') });

  await p.emulate(phone(844, 390));
  await sleep(300);
  await touch(cdp, '#screen', p, 80);
  await sleep(3000);  // Scuttlers come in
  for (const [control, ms] of [['#pad .up', 400], ['#throw', 80], ['#pad .down', 700],
    ['#throw', 80], ['#pad .up', 200], ['#throw', 80]]) {
    await touch(cdp, control, p, ms);
    await sleep(700);
  }
  await p.screenshot({ path: path.join(out, 'page-phone-landscape.png') });
  console.log(`made ${path.join(out, 'page-phone.png')} and page-phone-landscape.png`);
} finally {
  await browser.close();
}
