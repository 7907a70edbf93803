// Makes the page, one HTML file: the editor bundled by esbuild, the worker's
// source (the Emscripten module with its WebAssembly inlined, and
// page/worker.js) as a string in it, the examples, and a
// Content-Security-Policy that lets through exactly that inline script and
// style, a worker from a Blob and the compilation of WebAssembly; no
// request of any kind.
//
// usage: node build-page.mjs MODULE.js EXAMPLES_DIR NODE_MODULES OUT.html
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [modulePath, examplesDir, nodeModules, outPath] = process.argv.slice(2).map((path) => resolve(path));
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(nodeModules, 'x.js'))('esbuild');

const workerSource = readFileSync(modulePath, 'utf8') + '\n' + readFileSync(join(here, 'page/worker.js'), 'utf8');
const examples = {};
// An example with options (NAME.options) takes files the page does not hold.
const plain = (n) => n.endsWith('.asm') && !existsSync(join(examplesDir, `${n.slice(0, -4)}.options`));
for (const name of readdirSync(examplesDir).filter(plain).sort())
  examples[name] = readFileSync(join(examplesDir, name)).toString('base64');

const bundle = await esbuild.build({
  entryPoints: [join(here, 'page/main.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2020',
  write: false,
  nodePaths: [nodeModules],
  define: { PELLUX_WORKER_SOURCE: JSON.stringify(workerSource), PELLUX_EXAMPLES: JSON.stringify(examples) },
  logLevel: 'warning',
});
// Inside <script> no text may close the element; in JavaScript strings and
// comments "<\/" is "</".
const script = bundle.outputFiles[0].text.replaceAll('</', '<\\/');
const style = readFileSync(join(here, 'page/style.css'), 'utf8');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  'worker-src blob:',
  `style-src ${hash(style)}`,
  "img-src 'none'",
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const page = readFileSync(join(here, 'page/template.html'), 'utf8')
  .replace('%CSP%', () => policy)
  .replace('%STYLE%', () => style)
  .replace('%SCRIPT%', () => script);
writeFileSync(outPath, page);
