// The page around the game, wired together: the picture and its layout, the keys and the focus,
// the touch controls, recordings dropped or chosen and the controls to watch them, and the end of
// a run.
import { arrange } from './arrange.mjs';
import { keepOffline, onBoard, runAsked, send } from './board.mjs';
import { ignoreHarmlessErrors } from './errors.mjs';
import { switchFullScreen } from './fullscreen.mjs';
import { listenToKeys } from './keyboard.mjs';
import { Runs } from './runs.mjs';
import { Screen } from './screen.mjs';
import { TouchControls } from './touch.mjs';
import { ViewerControls } from './viewer.mjs';

const $ = id => document.getElementById(id);
const body = document.body;
const line = $('line');
const screen = new Screen($('canvas'), $('screen'));
// Touch controls show on a device whose pointer is a finger, and after any touch; a key pressed
// hides them again.
let touch = matchMedia('(pointer: coarse)').matches;

function say(text) {
  line.textContent = text;
}
const fullScreen = () => switchFullScreen(say);
const layOut = () => arrange(screen, touch);

const runs = new Runs($('canvas'), {
  say,
  started: run => {
    body.classList.remove('ended');
    controls.paused(false);
    viewer.show(run.watches);
  },
  ended: () => {
    controls.releaseAll();
    viewer.show(false);
    body.classList.add('ended');
  },
  put: boxes => {
    // The moment the game first shows, for the page's timings (a benchmark reads it).
    if (!body.classList.contains('shown')) performance.mark('lanepop-first-frame');
    body.classList.add('shown');
    screen.update(boxes);
  },
  pause: paused => controls.paused(paused),
  watching: (...where) => viewer.where(...where),
  muted: on => {
    body.classList.toggle('muted', on);
    for (const button of [$('mute'), $('touch-mute')]) button.setAttribute('aria-pressed', on);
  },
});

const controls = new TouchControls({ pad: $('pad'), buttons: $('buttons'), picture: $('screen') },
  (control, key, down) => runs.control(control, key, down), fullScreen);

const viewer = new ViewerControls($('viewer'), (control, key, down) => runs.control(control, key, down),
  moment => runs.seek(moment));

function playAgain() {
  keys.forget();
  say('');
  runs.play();
}

ignoreHarmlessErrors();
const keys = listenToKeys({
  pressed: e => {
    runs.letSoundStart();
    if (touch && e.isTrusted) {
      touch = false;
      controls.releaseAll();
      layOut();
    }
  },
  switchFullScreen: fullScreen,
  ended: () => body.classList.contains('ended'),
  playAgain,
});
// A click or a tap anywhere gives the keys back to the game, in a frame of another page too; the
// first touch brings the touch controls.
addEventListener('pointerdown', e => {
  window.focus();
  if (e.pointerType === 'touch' && !touch) {
    touch = true;
    layOut();
  }
}, true);
// Sound may start in the handler of a touch's end (iOS allows it there, not at its start) or a
// click.
for (const gesture of ['touchend', 'pointerup', 'click'])
  addEventListener(gesture, () => runs.letSoundStart(), true);
// On the picture and the controls a finger never zooms (Safari's pinch starts with
// gesturestart), nor brings up a menu; elsewhere the page zooms as any page does. Nothing selects.
for (const element of ['screen', 'pad', 'buttons', 'viewer', 'bar'].map($)) {
  for (const unwanted of ['contextmenu', 'dblclick', 'gesturestart'])
    element.addEventListener(unwanted, e => e.preventDefault(), { passive: false });
}
addEventListener('selectstart', e => e.preventDefault(), true);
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
// Today's game, in place of whatever runs; the games after it are the day's too.
$('daily').addEventListener('click', () => runs.instead(() => {
  keys.forget();
  say('');
  runs.play(true);
}));
for (const button of [$('mute'), $('touch-mute')])
  button.addEventListener('click', () => runs.mute(!runs.muted));
if (new URLSearchParams(location.search).get('muted') === '1') runs.mute(true);
addEventListener('dragover', e => e.preventDefault());
addEventListener('drop', e => {
  e.preventDefault();
  if (e.dataTransfer.files[0]) runs.watch(e.dataTransfer.files[0]);
});
addEventListener('resize', layOut);
if (window.visualViewport) visualViewport.addEventListener('resize', layOut);
for (const change of ['fullscreenchange', 'webkitfullscreenchange'])
  document.addEventListener(change, layOut);
// Served by a scoreboard: the session goes to the board too, and the run the address names is
// watched first.
if (onBoard) {
  $('send').hidden = false;
  $('send').addEventListener('click', () => {
    const saved = runs.session();
    if (!saved) return;
    const name = prompt('Your name on the board (1 to 16 characters):', '');
    if (name !== null) send(saved[1], name).then(say);
  });
  keepOffline();
}
layOut();
window.focus();
runAsked().then(asked => asked ? runs.watchBytes(...asked) : runs.play(), e => {
  say(`lanepop: ${e.message}`);
  runs.play();
});
