// Makes lanepop.html, the one file of the browser build: the page (shell.html) with the program's
// script inside it and its WebAssembly, gzipped and in base64, beside it. The page unpacks the
// WebAssembly with the browser's own DecompressionStream and compiles it once for every run.
// Gzipped before base64, the page is about half the size of the plain WebAssembly in base64.
//
//   node make-page.mjs shell.html lanepop.js lanepop.wasm lanepop.html
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { gzipSync, constants } from 'node:zlib';

const [shellPath, scriptPath, wasmPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: make-page.mjs SHELL SCRIPT WASM OUT');
  process.exit(2);
}
const shell = readFileSync(shellPath, 'utf8');
const script = readFileSync(scriptPath, 'utf8');
// No time or name in the header, so that the same sources give the same page.
const wasm = gzipSync(readFileSync(wasmPath), { level: constants.Z_BEST_COMPRESSION })
                 .toString('base64');
if (/<\/script/i.test(script)) {
  console.error(`make-page.mjs: ${scriptPath} holds a closing script tag`);
  process.exit(1);
}
const kMark = '{{{ GAME }}}';
if (shell.split(kMark).length !== 2) {
  console.error(`make-page.mjs: ${shellPath} must hold ${kMark} once`);
  process.exit(1);
}
const game = `<script>\n${script}\n</script>\n` +
    `<script id="wasm" type="application/octet-stream">${wasm}</script>`;
writeFileSync(outPath + '.part', shell.replace(kMark, () => game));
renameSync(outPath + '.part', outPath);
