// The page's layout: how large the game's picture is and where it goes, and where the bar and the
// touch controls go around it, for a window of a given size. Pure arithmetic, tested under Node.
//
// The picture is scaled as on the desktop, in the screen's own pixels: by a whole number with hard
// edges where that fills the room (twice or more, or exactly once), and otherwise to the largest
// size that fits, enlarged to the next whole number with hard edges and then smoothly to the fit,
// so that edges stay at most one screen pixel soft. Whatever goes around it (the bar of buttons,
// the touch controls) goes beneath it or beside it, wherever the picture comes out larger, and
// never over it. Sizes are in CSS pixels unless named otherwise.

export const kWidth = 640;
export const kHeight = 480;
export const kBar = 30;        // the bar of buttons, as a strip beneath the picture
export const kBarSide = 168;   // the same bar standing beside the picture
// The controls of a recording watched: a strip under the picture, or rows at the top of the bar
// beside it. Their room is kept whether a recording is watched or not, so that nothing moves
// when one starts.
export const kViewer = 32;
export const kViewerSide = 4 * kViewer;
export const kKey = 56;        // a touch control's side: more than the 48 that a thumb needs
export const kGap = 10;
// The D-pad: three keys across and down; the buttons: Throw, and a column of three beside it.
export const kPadSide = 3 * kKey;
const kButtonsWidth = 2 * kKey + 2 * kGap;
const kButtonsHeight = 3 * kKey + 2 * kGap;
const kTouchStrip = kPadSide + 2 * kGap;   // each side, in landscape
const kTouchPanel = kPadSide + 2 * kGap;   // beneath, in portrait

// The picture in a box of `w` x `h` CSS pixels at `ratio` screen pixels to the CSS pixel: its size
// in screen pixels, the whole number it is first enlarged by, and whether that is all (sharp).
export function fitPicture(w, h, ratio) {
  const room = Math.min(Math.floor(w * ratio) / kWidth, Math.floor(h * ratio) / kHeight);
  const whole = Math.floor(room);
  if (whole >= 2 || (whole === 1 && room === 1)) {
    return { width: kWidth * whole, height: kHeight * whole, prescale: whole, sharp: true };
  }
  const fit = Math.max(room, 1 / kWidth);
  return {
    width: Math.max(1, Math.round(kWidth * fit)),
    height: Math.max(1, Math.round(kHeight * fit)),
    prescale: Math.max(1, Math.ceil(fit)),
    sharp: false,
  };
}

function box(x, y, width, height) {
  return { x, y, width: Math.max(0, width), height: Math.max(0, height) };
}

// The picture centred in `room` (or at its top), on whole screen pixels.
function place(room, ratio, atTop) {
  const p = fitPicture(room.width, room.height, ratio);
  const x = Math.round(room.x * ratio + (room.width * ratio - p.width) / 2);
  const y = Math.round(room.y * ratio + (atTop ? 0 : (room.height * ratio - p.height) / 2));
  return { ...p, x: x / ratio, y: y / ratio, cssWidth: p.width / ratio, cssHeight: p.height / ratio };
}

// The arrangements worth trying for a page in `view` (CSS pixels, inside the safe area), each a
// room for the picture and the rectangles around it.
function arrangements(view, touch, fullScreen) {
  const { x, y, width: w, height: h } = view;
  if (!touch) {
    if (fullScreen) return [{ room: view }];
    const side = x + w - kBarSide;
    return [
      { room: box(x, y, w, h - kBar - kViewer), bar: box(x, y + h - kBar, w, kBar),
        viewer: box(x, y + h - kBar - kViewer, w, kViewer), barSide: false },
      { room: box(x, y, w - kBarSide, h), bar: box(side, y + kViewerSide, kBarSide, h - kViewerSide),
        viewer: box(side, y, kBarSide, kViewerSide), barSide: true },
    ];
  }
  // Touch: the D-pad under the left thumb, the buttons under the right one; in full screen the
  // bar is left out. Beside the picture, the bar stands under the buttons, one above the other;
  // beneath it, its buttons take two rows where one is too narrow for them.
  const bar = fullScreen ? 0 : 2 * kBar;
  const sideBar = fullScreen ? 0 : 4 * kBar;
  const viewer = fullScreen ? 0 : kViewer;  // under the picture, however it stands
  return [
    {  // beside: the pad on the left, the buttons on the right
      room: box(x + kTouchStrip, y, w - 2 * kTouchStrip, h - viewer),
      viewerUnder: !!viewer,
      pad: box(x + kGap, y + (h - kPadSide) / 2, kPadSide, kPadSide),
      buttons: box(x + w - kTouchStrip + (kTouchStrip - kButtonsWidth) / 2,
        y + Math.max(0, (h - sideBar - kButtonsHeight) / 2), kButtonsWidth, kButtonsHeight),
      bar: sideBar ? box(x + w - kTouchStrip, y + h - sideBar, kTouchStrip, sideBar) : null,
      barSide: true,
    },
    {  // beneath: the picture at the top, the pad and the buttons side by side at the bottom
      // under the thumbs, the bar below them
      room: box(x, y, w, h - kTouchPanel - bar - viewer),
      atTop: true,
      viewerUnder: !!viewer,
      pad: box(x + kGap, y + h - bar - kTouchPanel + kGap, kPadSide, kPadSide),
      buttons: box(x + w - kGap - kButtonsWidth, y + h - bar - kTouchPanel + kGap +
        (kPadSide - kButtonsHeight) / 2, kButtonsWidth, kButtonsHeight),
      bar: bar ? box(x, y + h - bar, w, bar) : null,
      barSide: false,
    },
  ];
}

// The whole layout for a page of `width` x `height` CSS pixels at `ratio`, with the safe area's
// `insets` ({top, right, bottom, left}), for the keyboard or for touch, in full screen or not:
//   picture: {x, y, cssWidth, cssHeight, width, height (screen pixels), prescale, sharp}
//   bar, pad, buttons, viewer: rectangles {x, y, width, height}, or null where there are none
//   barSide: whether the bar stands beside the picture (its buttons one above the other), and the
//     viewer's controls with it, in rows
export function layout({ width, height, ratio = 1, insets = {}, touch = false, fullScreen = false }) {
  const { top = 0, right = 0, bottom = 0, left = 0 } = insets;
  const view = box(left, top, width - left - right, height - top - bottom);
  let best = null;
  for (const a of arrangements(view, touch, fullScreen)) {
    const picture = place(a.room, ratio, !!a.atTop);
    // Under the picture itself, as wide as it (and as the room, where the picture is narrower).
    const viewer = a.viewerUnder ? box(a.room.x, picture.y + picture.cssHeight, a.room.width,
      kViewer) : a.viewer || null;
    if (!best || picture.width > best.picture.width) {
      best = { picture, bar: a.bar || null, pad: a.pad || null, buttons: a.buttons || null,
        viewer, barSide: !!a.barSide };
    }
  }
  return best;
}
