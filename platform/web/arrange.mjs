// The page's layout (layout.mjs) applied to its elements: the picture, the signs over it, the bar
// and the touch controls, for the window as it is now.
import { layout } from './layout.mjs';
import { fullScreenAllowed, fullScreenElement } from './fullscreen.mjs';

const $ = id => document.getElementById(id);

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

// Lays the page out for the keyboard or for `touch`; `screen` puts the picture in its place.
export function arrange(screen, touch) {
  const root = document.documentElement;
  const plan = layout({
    width: root.clientWidth, height: root.clientHeight, ratio: devicePixelRatio || 1,
    insets: insets(), touch, fullScreen: !!fullScreenElement(),
  });
  document.body.classList.toggle('touch', touch);
  screen.place(plan.picture);
  const picture = { x: plan.picture.x, y: plan.picture.y, width: plan.picture.cssWidth,
    height: plan.picture.cssHeight };
  put($('ended'), picture);
  put($('bar'), plan.bar);
  $('bar').classList.toggle('side', plan.barSide);
  put($('viewer'), plan.viewer);
  $('viewer').classList.toggle('side', plan.barSide && !touch);
  put($('pad'), plan.pad);
  put($('buttons'), plan.buttons);
  $('full').hidden = !fullScreenAllowed();
  document.body.classList.add('arranged');
}
