// The keyboard on the page: the keys are the game's, but for those typed into a text field. F11
// and Alt+Enter switch full screen here, where a key press may ask for it; the arrows and Space
// never scroll the page; after the end, Space plays again, once it is up (started on its press,
// the new run would take that press for its own and skip the title).
const kGameKeys = [' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
  'Home', 'End'];

function switchesDisplay(e) {
  return e.key === 'F11' || (e.key === 'Enter' && e.altKey);
}

// A key typed into a text field of the page (a name, say) is the field's alone: M there does
// not mute, nor Space throw.
function typing(e) {
  const t = e.target;
  if (!(t instanceof Element)) return false;
  if (t.isContentEditable || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT') return true;
  return t.tagName === 'INPUT' &&
    !['button', 'checkbox', 'radio', 'range', 'reset', 'submit', 'file', 'image'].includes(t.type);
}

// `hooks`: pressed(e) for every key that goes down, switchFullScreen(), ended() whether the page
// shows the end, playAgain(). Gives forget(), which forgets a Space that went down after the end
// (the page played again by other means).
export function listenToKeys(hooks) {
  let again = false;  // Space went down after the end
  // The game's keyboard listens on the window: a typed key goes no further than the document.
  for (const kind of ['keydown', 'keyup', 'keypress']) {
    document.addEventListener(kind, e => {
      if (typing(e)) e.stopPropagation();
    });
  }
  addEventListener('keydown', e => {
    if (typing(e)) return;
    hooks.pressed(e);
    if (switchesDisplay(e)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) hooks.switchFullScreen();
      return;
    }
    if (kGameKeys.includes(e.key)) e.preventDefault();
    if (e.key === ' ' && hooks.ended()) again = true;
  }, true);
  addEventListener('keyup', e => {
    if (typing(e)) return;
    if (switchesDisplay(e)) e.stopImmediatePropagation();
    if (e.key === ' ' && again && hooks.ended()) hooks.playAgain();
  }, true);
  return { forget: () => { again = false; } };
}
