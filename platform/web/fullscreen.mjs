// Full screen for the page, where the browser and the page around it allow it: F11, Alt+Enter and
// the touch controls' button all switch it here.

export function fullScreenElement() {
  return document.fullscreenElement || document.webkitFullscreenElement;
}

// A page in a frame of another site may not go full screen unless that site allows it.
export function fullScreenAllowed() {
  return !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
}

// Full screen to the page or back; where it is not allowed, `say(text)` tells why.
export function switchFullScreen(say) {
  const root = document.documentElement;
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
