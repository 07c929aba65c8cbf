// The page around the game: its layout for the window it is in, the keys and the focus, full
// screen, the touch controls, recordings dropped or chosen, and the end of a run.
import { layout } from './layout.mjs';
import { Runs } from './runs.mjs';
import { Screen } from './screen.mjs';
import { TouchControls } from './touch.mjs';

const $ = id => document.getElementById(id);
const body = document.body;
const root = document.documentElement;
const line = $('line');
const screen = new Screen($('canvas'), $('screen'));
// Touch controls show on a device whose pointer is a finger, and after any touch; a key pressed
// hides them again.
let touch = matchMedia('(pointer: coarse)').matches;
let again = false;  // Space went down after the end

function say(text) {
  line.textContent = text;
}

function fullScreenElement() {
  return document.fullscreenElement || document.webkitFullscreenElement;
}

// A page in a frame of another site may not go full screen unless that site allows it.
function fullScreenAllowed() {
  return !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
}

function switchFullScreen() {
  if (fullScreenElement()) {
    (document.exitFullscreen || document.webkitExitFullscreen).call(document);
  } else if (!fullScreenAllowed()) {
    say('Full screen is not allowed here: the page that holds the game does not allow it.');
  } else {
    const ask = root.requestFullscreen || root.webkitRequestFullscreen;
    const asked = ask && ask.call(root);
    if (asked && asked.catch) asked.catch(() => {});
  }
}

// The safe area of a phone with a notch or rounded corners, from the browser's own insets.
function insets() {
  const s = getComputedStyle($('safe'));
  const px = v => parseFloat(v) || 0;
  return { top: px(s.paddingTop), right: px(s.paddingRight), bottom: px(s.paddingBottom),
    left: px(s.paddingLeft) };
}

function put(element, r) {
  element.style.display = r ? '' : 'none';
  if (!r) return;
  Object.assign(element.style, { left: r.x + 'px', top: r.y + 'px', width: r.width + 'px',
    height: r.height + 'px' });
}

function arrange() {
  const plan = layout({
    width: root.clientWidth, height: root.clientHeight, ratio: devicePixelRatio || 1,
    insets: insets(), touch, fullScreen: !!fullScreenElement(),
  });
  body.classList.toggle('touch', touch);
  screen.place(plan.picture);
  const picture = { x: plan.picture.x, y: plan.picture.y, width: plan.picture.cssWidth,
    height: plan.picture.cssHeight };
  put($('ended'), picture);
  put($('loading'), picture);
  put($('bar'), plan.bar);
  $('bar').classList.toggle('side', plan.barSide);
  put($('pad'), plan.pad);
  put($('buttons'), plan.buttons);
  $('full').hidden = !fullScreenAllowed();
}

const runs = new Runs($('canvas'), {
  say,
  started: () => {
    body.classList.remove('ended');
    controls.paused(false);
  },
  ended: () => {
    controls.releaseAll();
    body.classList.add('ended');
  },
  put: boxes => {
    body.classList.add('shown');
    screen.update(boxes);
  },
  pause: paused => controls.paused(paused),
});

const controls = new TouchControls({ pad: $('pad'), buttons: $('buttons'), picture: $('screen') },
  (control, key, down) => runs.control(control, key, down), switchFullScreen);

function playAgain() {
  again = false;
  say('');
  runs.play();
}

// A run of the program ends by throwing its exit status through the browser's own call into it;
// that is no error. Nor is this: while the browser holds the sound back, SDL asks it to resume on
// every silent tick, and a run that ends meanwhile closes the sound before the last ask is
// answered.
function harmless(r) {
  return r && (r.name === 'ExitStatus' ||
    (r.name === 'InvalidStateError' && /AudioContext/.test(r.message)));
}
addEventListener('unhandledrejection', e => {
  if (harmless(e.reason)) e.preventDefault();
});
addEventListener('error', e => {
  if (harmless(e.error)) e.preventDefault();
});

// The keys are the game's: F11 and Alt+Enter switch full screen here, where a key press may ask
// for it; the arrows and Space never scroll the page; after the end, Space plays again.
const kGameKeys = [' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
  'Home', 'End'];
function display(e) {
  return e.key === 'F11' || (e.key === 'Enter' && e.altKey);
}
addEventListener('keydown', e => {
  runs.unmute();
  if (touch && e.isTrusted) {
    touch = false;
    controls.releaseAll();
    arrange();
  }
  if (display(e)) {
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat) switchFullScreen();
    return;
  }
  if (kGameKeys.includes(e.key)) e.preventDefault();
  if (e.key === ' ' && body.classList.contains('ended')) again = true;
}, true);
// Once Space is up again: started on its press, the new run would take that press for its own
// and skip the title.
addEventListener('keyup', e => {
  if (display(e)) e.stopImmediatePropagation();
  if (e.key === ' ' && again && body.classList.contains('ended')) playAgain();
}, true);
// A click or a tap anywhere gives the keys back to the game, in a frame of another page too; the
// first touch brings the touch controls.
addEventListener('pointerdown', e => {
  window.focus();
  if (e.pointerType === 'touch' && !touch) {
    touch = true;
    arrange();
  }
}, true);
// Sound may start in the handler of a touch's end (iOS allows it there, not at its start) or a
// click.
for (const gesture of ['touchend', 'pointerup', 'click'])
  addEventListener(gesture, () => runs.unmute(), true);
// A finger never zooms, scrolls, selects or brings up a menu.
for (const unwanted of ['contextmenu', 'dblclick', 'gesturestart', 'selectstart'])
  addEventListener(unwanted, e => e.preventDefault(), { capture: true, passive: false });
$('ended').addEventListener('click', playAgain);

// The page's own controls never keep the keyboard.
for (const button of document.querySelectorAll('button'))
  button.addEventListener('mousedown', e => e.preventDefault());
$('watch').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', e => {
  if (e.target.files[0]) runs.watch(e.target.files[0]);
  e.target.value = '';
});
$('save').addEventListener('click', () => runs.save());
addEventListener('dragover', e => e.preventDefault());
addEventListener('drop', e => {
  e.preventDefault();
  if (e.dataTransfer.files[0]) runs.watch(e.dataTransfer.files[0]);
});
addEventListener('resize', arrange);
if (window.visualViewport) visualViewport.addEventListener('resize', arrange);
for (const change of ['fullscreenchange', 'webkitfullscreenchange'])
  document.addEventListener(change, arrange);
arrange();
window.focus();
runs.play();
