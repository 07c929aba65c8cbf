// The touch controls: a D-pad, and the buttons Throw, Pause, Abandon (while the game is paused),
// Mute (the page's, page.mjs) and Full screen, each an element that a screen reader reads by its
// name. A finger held on a control holds its key; a finger that slides over the D-pad from one
// arrow to another holds the new one instead; each finger owns the control it went down on, so
// that one thumb walks while the other throws. A tap on the picture is Space: on the title it
// starts a game.

// The keys as the program knows them (Windows virtual-key codes), from the program's own list.
import { kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeySpace, kKeyP, kKeyEscape }
  from '../input/keys.h';
// The D-pad's arrows name their keys in the page (data-key) as the program's list does.
const kArrows = { kKeyUp, kKeyDown, kKeyLeft, kKeyRight };
// How the program tells the controls apart.
const kPadControl = 1, kThrowControl = 2, kPauseControl = 3, kAbandonControl = 4, kPicture = 5;
// A control activated without a finger (a screen reader, a keyboard) holds its key this long.
const kTapMs = 120;

export class TouchControls {
  // The elements: `pad` holding the four arrows (each with data-key), `buttons` holding #throw,
  // #pause, #abandon and #full, and `picture`. `send(control, key, down)` gives the program a
  // control pressed or let go; `switchFullScreen()` does what its name says.
  constructor({ pad, buttons, picture }, send, switchFullScreen) {
    this.pad = pad;
    this.buttons = buttons;
    this.send = send;
    this.padFinger = null;  // the pointer that owns the D-pad
    this.padKey = 0;        // the arrow it holds
    this.held = new Map();  // control -> [element, key], while held
    this.arrows = new Map();  // key -> the D-pad's arrow that holds it

    pad.addEventListener('pointerdown', e => {
      if (this.padFinger !== null) return;
      e.preventDefault();
      pad.setPointerCapture(e.pointerId);
      this.padFinger = e.pointerId;
      this.slide(e);
    });
    pad.addEventListener('pointermove', e => {
      if (e.pointerId === this.padFinger) this.slide(e);
    });
    for (const ending of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      pad.addEventListener(ending, e => {
        if (e.pointerId !== this.padFinger) return;
        this.padFinger = null;
        this.hold(0);
      });
    }
    for (const arrow of pad.querySelectorAll('[data-key]')) {
      const key = kArrows[arrow.dataset.key];
      this.arrows.set(key, arrow);
      arrow.addEventListener('click', e => {
        if (e.detail === 0) this.tap(kPadControl, key, arrow);
      });
    }

    const button = (element, control, key) => {
      element.addEventListener('pointerdown', e => {
        e.preventDefault();
        element.setPointerCapture(e.pointerId);
        this.press(control, key, element);
      });
      for (const ending of ['pointerup', 'pointercancel', 'lostpointercapture'])
        element.addEventListener(ending, () => this.release(control));
      element.addEventListener('click', e => {
        if (e.detail === 0) this.tap(control, key, element);
      });
    };
    button(buttons.querySelector('#throw'), kThrowControl, kKeySpace);
    button(buttons.querySelector('#pause'), kPauseControl, kKeyP);
    button(buttons.querySelector('#abandon'), kAbandonControl, kKeyEscape);
    buttons.querySelector('#full').addEventListener('click', switchFullScreen);

    // A finger (or a pen) on the picture is Space, held while it stays.
    picture.addEventListener('pointerdown', e => {
      if (e.pointerType === 'mouse') return;
      e.preventDefault();
      picture.setPointerCapture(e.pointerId);
      this.press(kPicture, kKeySpace, null);
    });
    for (const ending of ['pointerup', 'pointercancel', 'lostpointercapture'])
      picture.addEventListener(ending, () => this.release(kPicture));
  }

  // The arrow under the finger, from the middle of the pad: the side it lies toward most. Close
  // to the middle the finger keeps what it holds.
  slide(e) {
    const r = this.pad.getBoundingClientRect();
    const dx = e.clientX - (r.left + r.width / 2), dy = e.clientY - (r.top + r.height / 2);
    if (Math.hypot(dx, dy) < r.width / 8) return;
    const across = Math.abs(dx) > Math.abs(dy);
    this.hold(across ? (dx < 0 ? kKeyLeft : kKeyRight) : (dy < 0 ? kKeyUp : kKeyDown));
  }

  hold(key) {
    if (key === this.padKey) return;
    this.release(kPadControl);
    this.padKey = key;
    if (key) this.press(kPadControl, key, this.arrows.get(key));
  }

  press(control, key, element) {
    this.release(control);
    this.held.set(control, [element, key]);
    if (element) element.classList.add('pressed');
    this.send(control, key, true);
  }

  release(control) {
    const held = this.held.get(control);
    if (!held) return;
    this.held.delete(control);
    if (held[0]) held[0].classList.remove('pressed');
    this.send(control, held[1], false);
  }

  tap(control, key, element) {
    this.press(control, key, element);
    setTimeout(() => this.release(control), kTapMs);
  }

  // Everything let go: the run ended, or the page lost the fingers.
  releaseAll() {
    this.padFinger = null;
    this.padKey = 0;
    for (const control of [...this.held.keys()]) this.release(control);
  }

  // The game stands in its pause, or no longer: Abandon is the pause's.
  paused(on) {
    this.buttons.classList.toggle('paused', on);
  }
}
