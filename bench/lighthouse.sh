#!/usr/bin/env bash
# Lighthouse's audits of the browser build, the figures of its scores and timings: the page served
# gzipped (as a site sends it) from a local server that has nothing else (404 for any other
# path), audited RUNS times each way: a phone with Lighthouse's default simulated slow 4G, a phone
# with slow 4G really applied (--throttling-method=devtools), and a desktop. Each line ends with
# the game's first frame (the page's own mark). Lighthouse 12.2.3 is the version that runs on
# Debian 12's Node; it is installed with npm into LH_DIR (by default build-web/lighthouse) the
# first time. KIND is one-file (lanepop.html, by default) or site (site/: its page and its
# WebAssembly, served as application/wasm). Other pages (an older build's) are audited the same
# way with LANEPOP_PAGE=path/to/lanepop.html.
#   bench/lighthouse.sh [BUILD_DIR [RUNS [KIND]]]
set -euo pipefail
build=${1:-build-web} runs=${2:-3} kind=${3:-one-file}
case $kind in
    one-file) page=$(realpath "${LANEPOP_PAGE:-$build/lanepop.html}") ;;
    site) page=$(realpath "$build/site/index.html") ;;
    *) echo "lighthouse.sh: KIND is one-file or site" >&2; exit 2 ;;
esac
lh=${LH_DIR:-$build/lighthouse}
[[ -f $page ]] || { echo "lighthouse.sh: no $page (make web first)" >&2; exit 2; }
if [[ ! -x $lh/node_modules/.bin/lighthouse ]]; then
    mkdir -p "$lh"
    (cd "$lh" && npm i -E --no-audit --no-fund lighthouse@12.2.3 >/dev/null)
fi
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The server: the page at / and /lanepop.html, and for a site the WebAssembly beside it, each
# gzipped once; its port on its first line.
cat >"$work/serve.mjs" <<'EOF'
import http from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
const [page, kind] = process.argv.slice(2);
const html = { type: 'text/html; charset=utf-8', body: gzipSync(readFileSync(page), { level: 9 }) };
const files = { '/': html, '/lanepop.html': html };
if (kind === 'site') {
  for (const name of readdirSync(path.dirname(page)).filter(n => n.endsWith('.wasm'))) {
    const body = gzipSync(readFileSync(path.join(path.dirname(page), name)), { level: 9 });
    files['/' + name] = { type: 'application/wasm', body };
  }
}
const server = http.createServer((request, response) => {
  const file = files[new URL(request.url, 'http://x').pathname];
  if (!file) {
    response.writeHead(404);
    return response.end();
  }
  response.writeHead(200, { 'content-type': file.type, 'content-encoding': 'gzip' });
  response.end(file.body);
}).listen(0, '127.0.0.1', () => console.log(server.address().port));
EOF
node "$work/serve.mjs" "$page" "$kind" >"$work/port" &
server=$!
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")/"

files=("$page")
[[ $kind == site ]] && files+=("$(dirname "$page")"/*.wasm)
echo "page: $page ($kind), $(for f in "${files[@]}"; do gzip -9c "$f" | wc -c; done |
    paste -sd+ | bc) bytes gzipped"
for way in mobile-simulated mobile-throttled desktop; do
    case $way in
        mobile-simulated) flags=() ;;
        mobile-throttled) flags=(--throttling-method=devtools) ;;
        desktop) flags=(--preset=desktop) ;;
    esac
    for run in $(seq "$runs"); do
        CHROME_PATH=${CHROMIUM:-/usr/bin/chromium} timeout 300 "$lh/node_modules/.bin/lighthouse" \
            "$url" "${flags[@]}" --quiet --output=json --output-path="$work/report.json" \
            --chrome-flags="--headless --no-sandbox --disable-gpu --no-first-run \
                --disable-background-networking --disable-component-update --disable-sync" \
            >/dev/null 2>&1 || { echo "$way $run: Lighthouse failed"; continue; }
        node -e '
const r = require(process.argv[1]), a = r.audits, c = r.categories;
const mark = ((a["user-timings"].details || {}).items || []).find(i => i.name === "lanepop-first-frame");
const frame = mark ? `${(mark.startTime / 1000).toFixed(2)} s` : "none";
const failed = Object.values(a).filter(x => x.score !== null && x.score < 1 &&
  ["binary", "numeric", "metricSavings"].includes(x.scoreDisplayMode) && !/^(first|largest|speed|interactive|total|cumulative|max)/.test(x.id)).map(x => x.id);
console.log(`${process.argv[2]} ${process.argv[3]}: performance ${c.performance.score}, ` +
  `accessibility ${c.accessibility.score}, best practices ${c["best-practices"].score}, ` +
  `SEO ${c.seo.score}; first paint ${a["first-contentful-paint"].displayValue}, ` +
  `interactive ${a.interactive.displayValue}, blocking ${a["total-blocking-time"].displayValue}, ` +
  `layout shift ${a["cumulative-layout-shift"].displayValue}` +
  (failed.length ? `; failing: ${failed.join(" ")}` : "") + `; first frame ${frame}`);' "$work/report.json" "$way" "$run"
    done
done
