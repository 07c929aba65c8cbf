// Makes lanepop.html, the one file of the browser build: the page (shell.html) with the program's
// script inside it and its WebAssembly, gzipped and in base64, beside it; the page's own script,
// page.mjs and the modules it imports, each in a scope of its own; and the tab's icon. The page
// unpacks the WebAssembly with the browser's own DecompressionStream and compiles it once for
// every run. Gzipped before base64, the page is about half the size of the plain WebAssembly in
// base64.
//
//   node make-page.mjs shell.html page.mjs lanepop.js lanepop.wasm icon.png lanepop.html
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import path from 'node:path';
import { gzipSync, constants } from 'node:zlib';

const [shellPath, entryPath, scriptPath, wasmPath, iconPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: make-page.mjs SHELL PAGE.mjs SCRIPT WASM ICON.png OUT');
  process.exit(2);
}
function fail(text) {
  console.error(`make-page.mjs: ${text}`);
  process.exit(1);
}

// The modules the page's script is made of, each run once in the order they are needed. A module
// keeps to what this needs of the language's modules: named imports of a relative path, and
// `export` before a function, class or const.
const kImport = /^import\s*\{([^}]*)\}\s*from\s*'(\.\/[\w.-]+\.mjs)';\s*$/gm;
const kExport = /^export\s+(?:async\s+)?(function\*?|class|const|let)\s+([A-Za-z_$][\w$]*)/gm;
function bundle(entry) {
  const done = new Map();  // file -> its name in the bundle
  const parts = [];
  const visit = (file, trail) => {
    if (done.has(file)) return done.get(file);
    if (trail.includes(file)) fail(`${file} imports itself through ${trail.join(' -> ')}`);
    let source = readFileSync(file, 'utf8');
    const imports = [];
    source = source.replace(kImport, (_, names, from) => {
      const module = visit(path.join(path.dirname(file), from), [...trail, file]);
      imports.push(`const {${names.replace(/\s+as\s+/g, ': ')}} = ${module};`);
      return '';
    });
    if (/^\s*(import|export)\b/m.test(source.replace(kExport, ''))) {
      fail(`${file} uses an import or export that the page's script cannot hold`);
    }
    const exported = [];
    source = source.replace(kExport, (_, kind, name) => {
      exported.push(name);
      return `${kind} ${name}`;
    });
    const name = `module${done.size}`;
    done.set(file, name);
    parts.push(`// ${path.basename(file)}\nconst ${name} = (() => {\n${imports.join('\n')}\n` +
               `${source}\nreturn { ${exported.join(', ')} };\n})();`);
    return name;
  };
  visit(path.resolve(entry), []);
  return `'use strict';\n(() => {\n${parts.join('\n')}\n})();`;
}

const shell = readFileSync(shellPath, 'utf8');
const script = readFileSync(scriptPath, 'utf8');
const page = bundle(entryPath);
// No time or name in the header, so that the same sources give the same page.
const wasm = gzipSync(readFileSync(wasmPath), { level: constants.Z_BEST_COMPRESSION })
                 .toString('base64');
const icon = 'data:image/png;base64,' + readFileSync(iconPath).toString('base64');
for (const [what, text] of [[scriptPath, script], [entryPath, page]]) {
  if (/<\/script/i.test(text)) fail(`${what} holds a closing script tag`);
}
let out = shell;
for (const [mark, text] of [
  ['{{{ GAME }}}', `<script>\n${script}\n</script>\n` +
                   `<script id="wasm" type="application/octet-stream">${wasm}</script>`],
  ['{{{ PAGE }}}', page],
  ['{{{ ICON }}}', icon],
]) {
  if (!out.includes(mark)) fail(`${shellPath} must hold ${mark}`);
  out = out.split(mark).join(text);
}
writeFileSync(outPath + '.part', out);
renameSync(outPath + '.part', outPath);
