// The controls of a recording watched, under the picture: play and pause, a frame back and on,
// slower and faster beside the speed, and the seek bar with the moment and the length. The
// buttons press the viewer's own keys, so that they do just what the keys do, the sign over the
// picture included; the seek bar goes to the moment where it is let go. The seek bar is drawn by
// the page, not a range input: WebKitGTK's page process hangs now and then with a range input in
// it while the game plays.
import { kKeySpace, kKeyComma, kKeyPeriod, kKeyUp, kKeyDown } from '../input/keys.h';

const kKeys = { kKeySpace, kKeyComma, kKeyPeriod, kKeyUp, kKeyDown };
// How the program tells these controls apart from the touch controls (1 to 5).
const kFirstControl = 10;

// A moment as the viewer's sign tells it: minutes, seconds and tenths, "1:05.3".
export function clock(ms) {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}.${Math.floor(ms / 100) % 10}`;
}

export function speedName(speed) {
  return (speed === 0.25 ? '1/4' : speed === 0.5 ? '1/2' : String(speed)) + 'x';
}

export class ViewerControls {
  // `element` holds the buttons (each with data-key), #seek with its #thumb, #speed and #time;
  // `send(control, key, down)` gives the program a control pressed or let go, `seek(moment)` a
  // moment to go to.
  constructor(element, send, seek) {
    this.element = element;
    this.bar = element.querySelector('#seek');
    this.thumb = element.querySelector('#thumb');
    this.speed = element.querySelector('#speed');
    this.time = element.querySelector('#time');
    this.play = element.querySelector('#play');
    this.length = 0;
    this.moment = 0;
    this.finger = null;  // the pointer moving the seek bar: the program's moment waits meanwhile
    this.shown = '';     // what the controls show now, in short
    let control = kFirstControl;
    for (const button of element.querySelectorAll('button[data-key]')) {
      const id = control++, key = kKeys[button.dataset.key];
      button.addEventListener('click', () => {
        send(id, key, true);
        send(id, key, false);
      });
    }
    // The seek bar follows a mouse, a finger or a pen from its press to its release, and goes to
    // the moment where it is let go.
    const follow = e => {
      const r = this.bar.getBoundingClientRect();
      const at = r.width > 0 ? Math.min(1, Math.max(0, (e.clientX - r.left) / r.width)) : 0;
      this.place(Math.round(at * this.length));
    };
    this.bar.addEventListener('pointerdown', e => {
      if (this.finger !== null || !this.length) return;
      e.preventDefault();
      this.bar.setPointerCapture(e.pointerId);
      this.finger = e.pointerId;
      follow(e);
    });
    this.bar.addEventListener('pointermove', e => {
      if (e.pointerId === this.finger) follow(e);
    });
    this.bar.addEventListener('pointerup', e => {
      if (e.pointerId !== this.finger) return;
      follow(e);
      this.finger = null;
      seek(this.moment);
    });
    this.bar.addEventListener('pointercancel', e => {
      if (e.pointerId === this.finger) this.finger = null;
    });
  }

  // The seek bar's thumb and the time at `moment`.
  place(moment) {
    this.moment = moment;
    this.thumb.style.left = (this.length ? 100 * moment / this.length : 0) + '%';
    const time = clock(moment);
    this.time.textContent = `${time} / ${clock(this.length)}`;
    this.bar.setAttribute('aria-valuenow', String(moment));
    this.bar.setAttribute('aria-valuetext', time);
  }

  // A recording is watched (`on`), or no longer: the controls show, or their room stays empty.
  show(on) {
    this.element.classList.toggle('shown', on);
    this.element.toggleAttribute('inert', !on);
    if (!on) this.where(0, 0, 1, false);
  }

  // Where the watcher is, from the program: the moment and the length (milliseconds), the speed,
  // and whether it stands on a frame. The page changes only what shows a change, at most ten times
  // a second while the recording plays: the time's tenths.
  where(moment, length, speed, standing) {
    const shown = `${Math.floor(moment / 100)} ${length} ${speed} ${standing}`;
    if (shown === this.shown && !standing) return;
    this.shown = shown;
    if (length !== this.length) {
      this.length = length;
      this.bar.setAttribute('aria-valuemax', String(length));
    }
    if (this.finger === null) this.place(moment);
    this.speed.textContent = speedName(speed);
    if (this.play.classList.contains('standing') !== standing) {
      this.play.classList.toggle('standing', standing);
      this.play.textContent = standing ? '>' : '||';
      this.play.setAttribute('aria-label', standing ? 'Play' : 'Pause');
    }
  }
}
