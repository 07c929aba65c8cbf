// Makes lanepop.html, the one file of the browser build: the page (shell.html) with the program's
// script inside it and its WebAssembly, gzipped and in base64, beside it; the page's own script,
// page.mjs and the modules it imports, each in a scope of its own; and the tab's icon. The page
// unpacks the WebAssembly with the browser's own DecompressionStream and compiles it once for
// every run. Gzipped before base64, the page is about half the size of the plain WebAssembly in
// base64. The page's script goes in without its comments and indentation.
//
// With a SITE folder, it also makes the page for a site that serves more than one file:
// SITE/index.html, the same page without the WebAssembly, and SITE/lanepop-HASH.wasm beside it,
// named by its contents (a site may keep it cached for good), which the page fetches as soon as
// its loading sign has painted and compiles as it arrives.
//
//   node make-page.mjs shell.html page.mjs lanepop.js lanepop.wasm icon.png lanepop.html [SITE]
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { gzipSync, constants } from 'node:zlib';

const [shellPath, entryPath, scriptPath, wasmPath, iconPath, outPath, sitePath, boardPath,
  bigIconPath] = process.argv.slice(2);
if (!outPath || (boardPath && !bigIconPath)) {
  console.error('usage: make-page.mjs SHELL PAGE.mjs SCRIPT WASM ICON.png OUT [SITE [BOARD BIG.png]]');
  process.exit(2);
}
function fail(text) {
  console.error(`make-page.mjs: ${text}`);
  process.exit(1);
}

// The modules the page's script is made of, each run once in the order they are needed. A module
// keeps to what this needs of the language's modules: named imports of a relative path, and
// `export` before a function, class or const. A C++ header of the program may be imported too, for
// the facts that the page and the program share, each written once: its named constants (`kName =`
// a number, a character or a string) are what it exports.
const kImport = /^import\s*\{([^}]*)\}\s*from\s*'(\.\.?\/[\w./-]+\.(?:mjs|h))';\s*$/gm;
const kExport = /^export\s+(async\s+)?(function\*?|class|const|let)\s+([A-Za-z_$][\w$]*)/gm;
const kConstant = /\b(k[A-Z]\w*)\s*(?:\[\])?\s*=\s*(0x[0-9a-fA-F]+|\d+|'[^'\\]'|"[^"\\]*")\s*[,;]/g;

function headerConstants(file) {
  const values = [];
  for (const [, name, value] of readFileSync(file, 'utf8').matchAll(kConstant)) {
    const v = value[0] === "'" ? value.charCodeAt(1) : value[0] === '"' ? value : Number(value);
    values.push(`const ${name} = ${typeof v === 'number' ? v : JSON.stringify(v.slice(1, -1))};`);
  }
  return values;
}

function bundle(entry) {
  const done = new Map();  // file -> { name in the bundle, names it exports }
  const parts = [];
  let count = 0;
  const visit = (file, trail) => {
    if (done.has(file)) return done.get(file);
    if (trail.includes(file)) fail(`${file} imports itself through ${trail.join(' -> ')}`);
    const name = `module${count++}`;
    if (file.endsWith('.h')) {
      const constants = headerConstants(file);
      const exported = constants.map(c => c.split(' ')[1]);
      done.set(file, { name, exported });
      parts.push(`// ${path.basename(file)}\nconst ${name} = (() => {\n${constants.join('\n')}\n` +
                 `return { ${exported.join(', ')} };\n})();`);
      return done.get(file);
    }
    let source = readFileSync(file, 'utf8');
    const imports = [];
    source = source.replace(kImport, (_, names, from) => {
      const module = visit(path.join(path.dirname(file), from), [...trail, file]);
      for (const wanted of names.split(',').map(n => n.trim().split(/\s+as\s+/)[0]).filter(n => n))
        if (!module.exported.includes(wanted)) fail(`${file}: ${from} has no ${wanted}`);
      imports.push(`const {${names.replace(/\s+as\s+/g, ': ')}} = ${module.name};`);
      return '';
    });
    if (/^\s*(import|export)\b/m.test(source.replace(kExport, ''))) {
      fail(`${file} uses an import or export that the page's script cannot hold`);
    }
    const exported = [];
    source = source.replace(kExport, (_, async, kind, name) => {
      exported.push(name);
      return `${async || ''}${kind} ${name}`;
    });
    done.set(file, { name, exported });
    parts.push(`// ${path.basename(file)}\nconst ${name} = (() => {\n${imports.join('\n')}\n` +
               `${source}\nreturn { ${exported.join(', ')} };\n})();`);
    return done.get(file);
  };
  visit(path.resolve(entry), []);
  return `'use strict';\n(() => {\n${parts.join('\n')}\n})();`;
}

// `source` token for token, without its comments and the space around its tokens: a space stays
// only where it parted two tokens on one line, and a line break wherever one parted them, so
// that automatic semicolons fall where they fell (Debian's acorn, which Emscripten brings, reads
// the tokens).
function squeeze(source) {
  const acorn = createRequire(import.meta.url)('acorn');
  const breaks = [];  // where comments that span lines lay: a line break, all the same
  const tokens = [...acorn.tokenizer(source, { ecmaVersion: 'latest', onComment: (block, text,
    start) => { if (/\n/.test(text)) breaks.push(start); } })];
  let out = '', last = 0;
  for (const t of tokens) {
    const gap = source.slice(last, t.start);
    if (out) out += /\n/.test(gap) || breaks.some(b => b >= last && b < t.start) ? '\n' : gap ? ' ' : '';
    out += source.slice(t.start, t.end);
    last = t.end;
  }
  return out + '\n';
}

const shell = readFileSync(shellPath, 'utf8');
const script = readFileSync(scriptPath, 'utf8');
const page = squeeze(bundle(entryPath));
const wasmBytes = readFileSync(wasmPath);
const icon = 'data:image/png;base64,' + readFileSync(iconPath).toString('base64');
for (const [what, text] of [[scriptPath, script], [entryPath, page]]) {
  if (/<\/script/i.test(text)) fail(`${what} holds a closing script tag`);
}

// The shell with its marks filled in: `early` right after the loading sign, `game` where the
// game's script goes.
function fill(early, game) {
  let out = shell;
  for (const [mark, text] of [
    ['{{{ EARLY }}}', early], ['{{{ GAME }}}', game], ['{{{ PAGE }}}', page], ['{{{ ICON }}}', icon],
  ]) {
    if (!out.includes(mark)) fail(`${shellPath} must hold ${mark}`);
    out = out.split(mark).join(text);
  }
  return out;
}
function write(file, bytes) {
  writeFileSync(file + '.part', bytes);
  renameSync(file + '.part', file);
}

// No time or name in the header, so that the same sources give the same page.
const wasm = gzipSync(wasmBytes, { level: constants.Z_BEST_COMPRESSION }).toString('base64');
write(outPath, fill('', `<script>\n${script}\n</script>\n` +
                        `<script id="wasm" type="application/octet-stream">${wasm}</script>`));

if (sitePath) {
  const name = `lanepop-${createHash('sha256').update(wasmBytes).digest('hex').slice(0, 16)}.wasm`;
  // Asked for once the loading sign has painted (an animation frame, and the task after it), so
  // that the sign has the network to itself first; compiled as it downloads where the server
  // says it is WebAssembly, and once it is all there where it says otherwise. A failure is the
  // page's to tell (runs.mjs).
  const early = `<script>
var lanepopCode = new Promise(painted => requestAnimationFrame(() => setTimeout(painted)))
.then(() => fetch('${name}')).then(r => {
  if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
  return /^application\\/wasm\\b/i.test(r.headers.get('Content-Type') || '') ?
    WebAssembly.compileStreaming(r) : r.arrayBuffer().then(b => WebAssembly.compile(b));
}).catch(e => { throw new Error("the game's code, ${name}, did not load: " + e.message); });
lanepopCode.catch(() => {});
</script>`;
  mkdirSync(sitePath, { recursive: true });
  for (const old of readdirSync(sitePath))
    if (/^lanepop-[0-9a-f]+\.wasm$/.test(old) && old !== name) rmSync(path.join(sitePath, old));
  write(path.join(sitePath, name), wasmBytes);
  write(path.join(sitePath, 'index.html'), fill(early, `<script>\n${script}\n</script>`));

  // The page a scoreboard serves at /play: the page of a site that knows its board (the meta),
  // with the board's manifest, its large icon, and the policy that lets its own scripts and
  // styles run, by their hashes, and its WebAssembly compile, and nothing else.
  if (boardPath) {
    const head = '<meta name="lanepop-board" content="">\n' +
      '<link rel="manifest" href="/manifest.webmanifest">\n</head>';
    const html = fill(early, `<script>\n${script}\n</script>`).replace('</head>', head);
    const hashes = tag => [...html.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))]
      .map(m => `'sha256-${createHash('sha256').update(m[1]).digest('base64')}'`).join(' ');
    const policy = `default-src 'none'; script-src ${hashes('script')} 'wasm-unsafe-eval'; ` +
      `style-src ${hashes('style')}; img-src 'self' data: blob:; media-src 'self' blob:; ` +
      "connect-src 'self'; worker-src 'self'; manifest-src 'self'; base-uri 'none'; " +
      "form-action 'none'; frame-ancestors 'self'";
    mkdirSync(boardPath, { recursive: true });
    for (const old of readdirSync(boardPath))
      if (/^lanepop-[0-9a-f]+\.wasm$/.test(old) && old !== name) rmSync(path.join(boardPath, old));
    write(path.join(boardPath, name), wasmBytes);
    write(path.join(boardPath, 'index.html'), html);
    write(path.join(boardPath, 'policy.txt'), policy + '\n');
    write(path.join(boardPath, 'icon.png'), readFileSync(bigIconPath));
  }
}
