// The keyboard on the page: the keys are the game's. F11 and Alt+Enter switch full screen here,
// where a key press may ask for it; the arrows and Space never scroll the page; after the end,
// Space plays again, once it is up (started on its press, the new run would take that press for
// its own and skip the title).
const kGameKeys = [' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
  'Home', 'End'];

function switchesDisplay(e) {
  return e.key === 'F11' || (e.key === 'Enter' && e.altKey);
}

// `hooks`: pressed(e) for every key that goes down, switchFullScreen(), ended() whether the page
// shows the end, playAgain(). Gives forget(), which forgets a Space that went down after the end
// (the page played again by other means).
export function listenToKeys(hooks) {
  let again = false;  // Space went down after the end
  addEventListener('keydown', e => {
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
    if (switchesDisplay(e)) e.stopImmediatePropagation();
    if (e.key === ' ' && again && hooks.ended()) hooks.playAgain();
  }, true);
  return { forget: () => { again = false; } };
}
