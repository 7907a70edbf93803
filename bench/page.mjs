#!/usr/bin/env node
// The page's figures, by hand (never a timed test): the time from opening
// the page to the first results shown (examples/hello assembled), and from
// a keystroke that breaks a line of a 10,000-line source (bench/gen) to its
// error drawn under the line, median of the rounds, with the steps between.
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
const figures = { load: [], keystroke: [], sent: [], run: [], flight: [], editor: [], panes: [], drawn: [] };
for (let round = 0; round < rounds; ++round) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 800 });
  await page.goto(pathToFileURL(join(top, 'build/web/pellux.html')).href);
  figures.load.push(await page.evaluate(async () => { await window.pellux.settled(); return window.pellux.firstShownAt(); }));
  await page.evaluate(async (text) => {
    window.pellux.openBytes('big.asm', Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
    await window.pellux.settled();
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  }, big.toString('base64'));
  // The cursor before the mnemonic of a line in the middle, in view, then a
  // key that makes it unknown; the key counts from when the page got it.
  await page.evaluate(async (middle) => {
    const { view } = window.pellux;
    let line = view.state.doc.line(middle);
    while (!/^\t[A-Z]/.test(line.text)) line = view.state.doc.line(line.number + 1);
    view.dispatch({ selection: { anchor: line.from + 1 }, scrollIntoView: true });
    view.focus();
    for (let frame = 0; frame < 3; ++frame) await new Promise((resolve) => requestAnimationFrame(resolve));
    addEventListener('keydown', (event) => { window.keyAt = event.timeStamp; }, { capture: true, once: true });
  }, Math.floor(lines / 2));
  await page.keyboard.type('Q');
  const shown = await page.evaluate(async () => {
    const results = await window.pellux.settled();
    // Drawn: the frame after the results went into the page.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const drawn = performance.now();
    const at = (name) => performance.getEntriesByName(name)[0].startTime;
    return {
      errors: results.facts.diagnostics.length, ms: results.milliseconds, key: window.keyAt, drawn,
      sent: at('pellux-run-sent'), came: at('pellux-results-came'),
      editor: at('pellux-editor-shown'), panes: at('pellux-panes-shown'),
    };
  });
  if (shown.errors === 0) throw new Error('the keystroke made no error');
  figures.keystroke.push(shown.drawn - shown.key);
  figures.sent.push(shown.sent - shown.key);
  figures.run.push(shown.ms);
  figures.flight.push(shown.came - shown.sent - shown.ms);
  figures.editor.push(shown.editor - shown.came);
  figures.panes.push(shown.panes - shown.editor);
  figures.drawn.push(shown.drawn - shown.panes);
  await page.close();
}
await browser.close();
const ms = (name) => `${median(figures[name]).toFixed(0)} ms`;
console.log(`page open to the first results shown: ${ms('load')}`);
console.log(`keystroke to its error drawn, ${lines} lines: ${ms('keystroke')}, medians of ${rounds} rounds:`);
console.log(`  key to the source sent to the worker ${ms('sent')}, the run in the worker ${ms('run')}, ` +
  `the messages to and from it ${ms('flight')},`);
console.log(`  the editor's columns and messages ${ms('editor')}, the panes ${ms('panes')}, layout and drawing ${ms('drawn')}`);
