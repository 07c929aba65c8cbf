// The page as a scoreboard serves it (/play, marked by its meta): a run of the board watched
// from the address (?run=N&from=SECONDS), the session recorded sent to the board, and the page
// kept by a service worker so that it plays offline once visited.
export const onBoard = !!document.querySelector('meta[name="lanepop-board"]');

// The run the address names, as [name, bytes, from]; null when it names none.
export async function runAsked() {
  const asked = new URLSearchParams(location.search);
  const run = asked.get('run');
  if (!onBoard || !/^[1-9][0-9]{0,17}$/.test(run || '')) return null;
  const answer = await fetch(`/runs/${run}.lanepop`);
  if (!answer.ok) throw new Error(`the board has no run ${run}`);
  const from = /^[0-9]{1,7}(\.[0-9]{1,3})?$/.test(asked.get('from') || '') ? asked.get('from') : '';
  return [`run-${run}.lanepop`, new Uint8Array(await answer.arrayBuffer()), from];
}

// Sends `bytes`, a session, to the board under `name`; gives the line that says what it made.
export async function send(bytes, name) {
  try {
    const answer = await fetch('/api/runs?name=' + encodeURIComponent(name),
      { method: 'POST', body: bytes, headers: { 'Content-Type': 'application/x-lanepop-recording' } });
    const said = await answer.json();
    if (answer.status !== 201) return `The board did not take it: ${said.error}`;
    return `On the board: ${said.score}, number ${said.rank}` +
      (said.day ? ` of ${said.day}.` : ' of all time.');
  } catch (e) {
    return 'The board did not answer.';
  }
}

export function keepOffline() {
  if (onBoard && 'serviceWorker' in navigator)
    navigator.serviceWorker.register('/sw.js').catch(() => {});
}
