#!/usr/bin/env node
// The page's figures, by hand (never a timed test): the time from opening
// the page to the first results shown (examples/hello assembled), and from
// a keystroke that breaks a line of a 10,000-line source (bench/gen) to its
// error shown under the line, median of the rounds.
//
//   node bench/page.mjs [--rounds 9] [--lines 10000]
// after tools/test-all (or cmake --build --preset web): it takes the page,
// puppeteer-core and Chromium from build/web.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const top = join(dirname(fileURLToPath(import.meta.url)), '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const rounds = option('--rounds', 9);
const lines = option('--lines', 10000);
const puppeteer = createRequire(join(top, 'build/web/web/npm/node_modules/x.js'))('puppeteer-core');
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

const folder = mkdtempSync(join(tmpdir(), 'pellux-page-bench-'));
execFileSync(join(top, 'bench/gen'), ['--lines', String(lines), '--out', join(folder, 'big')]);
const big = readFileSync(join(folder, 'big.asm'));

const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--headless=new'] });
const load = [];
const keystroke = [];
const run = [];
for (let round = 0; round < rounds; ++round) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(top, 'build/web/pellux.html')).href);
  load.push(await page.evaluate(async () => { await window.pellux.settled(); return window.pellux.firstShownAt(); }));
  await page.evaluate(async (text) => {
    window.pellux.openBytes('big.asm', Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
    await window.pellux.settled();
  }, big.toString('base64'));
  // The cursor before the mnemonic of a line in the middle, then a key that
  // makes it unknown.
  await page.evaluate((middle) => {
    const { view } = window.pellux;
    let line = view.state.doc.line(middle);
    while (!/^\t[A-Z]/.test(line.text)) line = view.state.doc.line(line.number + 1);
    view.dispatch({ selection: { anchor: line.from + 1 } });
    view.focus();
  }, Math.floor(lines / 2));
  const pressedAt = await page.evaluate(() => performance.now());
  await page.keyboard.type('Q');
  const shown = await page.evaluate(async () => {
    const results = await window.pellux.settled();
    return { at: performance.now(), errors: results.facts.diagnostics.length, ms: results.milliseconds };
  });
  if (shown.errors === 0) throw new Error('the keystroke made no error');
  keystroke.push(shown.at - pressedAt);
  run.push(shown.ms);
  await page.close();
}
await browser.close();
console.log(`page open to the first results shown: ${median(load).toFixed(0)} ms`);
console.log(`keystroke to its error shown, ${lines} lines: ${median(keystroke).toFixed(0)} ms ` +
  `(of which the run in the worker ${median(run).toFixed(0)} ms, the typing pause ${150} ms)`);
