// What the browser would report as errors of the page but are none. A run of the program ends by
// throwing its exit status through the browser's own call into it. And while the browser holds
// the sound back, SDL asks it to resume on every silent tick, and a run that ends meanwhile
// closes the sound before the last ask is answered.
function harmless(r) {
  return r && (r.name === 'ExitStatus' ||
    (r.name === 'InvalidStateError' && /AudioContext/.test(r.message)));
}

export function ignoreHarmlessErrors() {
  addEventListener('unhandledrejection', e => {
    if (harmless(e.reason)) e.preventDefault();
  });
  addEventListener('error', e => {
    if (harmless(e.error)) e.preventDefault();
  });
}
