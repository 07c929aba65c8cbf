// The game's picture on the page. The program puts what changed of each frame into the game's own
// canvas (640 x 480, out of sight); from there it goes into the canvas on show, and the browser
// fits that to the picture's size: by a whole multiple with hard edges, or, where the layout asks
// for sharp bilinear, enlarged here first by the next whole number with hard edges, and then
// smoothly by the browser.
import { kWidth, kHeight } from './layout.mjs';

export class Screen {
  // `source` is the game's canvas, `shown` the one on show.
  constructor(source, shown) {
    this.source = source;
    this.shown = shown;
    this.context = shown.getContext('2d', { alpha: false });
    this.prescale = 0;
  }

  // Puts the canvas on show where the layout's `picture` goes; a new enlargement repaints it.
  // The box is placed by a transform: the layout's own lengths are whole sixty-fourths of a CSS
  // pixel, which at a ratio such as 3 or 2.625 land between screen pixels and leave the seams
  // of a whole multiple unequal; a transform keeps the screen pixels that the layout chose.
  place(picture) {
    const style = this.shown.style;
    style.left = '0';
    style.top = '0';
    style.width = kWidth + 'px';
    style.height = kHeight + 'px';
    style.transformOrigin = '0 0';
    style.transform = `translate(${picture.x}px, ${picture.y}px) ` +
      `scale(${picture.cssWidth / kWidth}, ${picture.cssHeight / kHeight})`;
    this.shown.classList.toggle('smooth', !picture.sharp);
    // A whole multiple the browser makes itself, with hard edges: the canvas on show stays the
    // game's size, a quarter or less of what the browser would copy each frame otherwise.
    const prescale = picture.sharp ? 1 : picture.prescale;
    if (prescale === this.prescale) return;
    this.prescale = prescale;
    this.shown.width = kWidth * this.prescale;
    this.shown.height = kHeight * this.prescale;
    this.repaint();
  }

  // The boxes of the game's canvas that changed: [x, y, width, height, x, y, ...].
  update(boxes) {
    const k = this.prescale, c = this.context;
    if (!k) return;
    c.imageSmoothingEnabled = false;
    for (let i = 0; i + 3 < boxes.length; i += 4) {
      const [x, y, w, h] = boxes.slice(i, i + 4);
      c.drawImage(this.source, x, y, w, h, x * k, y * k, w * k, h * k);
    }
  }

  repaint() {
    this.update([0, 0, kWidth, kHeight]);
  }
}
