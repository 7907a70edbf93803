// The page: the editor, the worker that assembles what it holds as the
// user types, and the panes of the results. Every text from the source or
// the run goes into the page as text (textContent), never as markup.
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration, EditorView, GutterMarker, WidgetType, drawSelection, gutter, highlightActiveLine,
  highlightSpecialChars, keymap, lineNumbers, ViewPlugin,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, insertNewline, insertTab } from '@codemirror/commands';
import { bytesOfText, lineEndOf, textOfBytes } from './bytes.js';

/* global PELLUX_WORKER_SOURCE, PELLUX_EXAMPLES */
const kWarningsOption = 1;
const kExtendedOption = 2;
const utf8 = new TextDecoder();
const params = new URLSearchParams(location.search);
// As SOURCE_DATE_EPOCH fixes it on the command line; else the local time.
const fixedDate = /^\d+$/.test(params.get('source-date-epoch') || '') ? Number(params.get('source-date-epoch')) : -1;

const $ = (id) => document.getElementById(id);
function element(tag, text, className) {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = text;
  if (className) made.className = className;
  return made;
}

// ---- The run's results in the editor: listing columns, messages.
const setResults = StateEffect.define();
const resultsField = StateField.define({
  create: () => null,
  update: (value, transaction) => {
    for (const effect of transaction.effects) if (effect.is(setResults)) return effect.value;
    return value;
  },
});

const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
// The numbers of one line of the run, as pellux_web.cpp writes them.
const kLineFields = 8;
// The columns the listing gives a line, from its numbers at `at` in the
// run's lines (as the worker's recordsByLine places them): address and
// bytes, or a value.
function columnsAt(lines, at) {
  const [, mode, address, value, count, ...shown] = lines.subarray(at, at + kLineFields);
  if (mode === 1) return `${hex(value, 4)} =`;
  if (mode === 3) return hex(address, 4);
  if (mode !== 2) return '';
  const bytes = shown.filter((b) => b >= 0);
  return `${hex(address, 4)} ${bytes.map((b) => hex(b, 2)).join(' ')}${count > bytes.length ? ' …' : ''}`;
}

class ColumnsMarker extends GutterMarker {
  constructor(text) { super(); this.text = text; }
  eq(other) { return other.text === this.text; }
  toDOM() { return document.createTextNode(this.text); }
}

const listingGutter = gutter({
  class: 'cm-listing-gutter',
  lineMarker(view, block) {
    const results = view.state.field(resultsField);
    if (!results) return null;
    const at = results.recordOf[view.state.doc.lineAt(block.from).number];
    const columns = at >= 0 ? columnsAt(results.lines, at) : '';
    return columns ? new ColumnsMarker(columns) : null;
  },
  lineMarkerChange: (update) => update.transactions.some((t) => t.effects.some((e) => e.is(setResults))),
  initialSpacer: () => new ColumnsMarker('0000 00 00 00 …'),
});

class MessagesWidget extends WidgetType {
  constructor(messages) { super(); this.messages = messages; }
  eq(other) { return JSON.stringify(other.messages) === JSON.stringify(this.messages); }
  toDOM() {
    const box = element('div');
    for (const m of this.messages) box.append(element('div', `${m.severity}: ${m.message}`, `diagnostic ${m.severity}`));
    return box;
  }
}

// Under each line with messages, a block of them: placed before the next
// line, since one after the line's end made Chromium's edits of that line
// lose its line end.
function diagnosticDecorations(state) {
  const results = state.field(resultsField);
  if (!results) return Decoration.none;
  const byLine = new Map();
  for (const d of results.facts.diagnostics) {
    const number = Math.min(Math.max(d.line, 1), state.doc.lines);
    if (!byLine.has(number)) byLine.set(number, []);
    byLine.get(number).push(d);
  }
  const ranges = [];
  for (const [number, messages] of byLine) {
    const line = state.doc.line(number);
    const worst = messages.some((m) => m.severity === 'error') ? 'error' : 'warning';
    ranges.push(Decoration.line({ class: `cm-${worst}-line` }).range(line.from));
    for (const m of messages) {
      if (m.from === undefined) continue;
      const from = line.from + Math.min(m.from, line.length);
      const to = line.from + Math.min(m.to, line.length);
      if (to > from) ranges.push(Decoration.mark({ class: `cm-field-${m.severity}` }).range(from, to));
    }
    const widget = new MessagesWidget(messages);
    ranges.push(number < state.doc.lines
      ? Decoration.widget({ widget, block: true, side: -1 }).range(line.to + 1)
      : Decoration.widget({ widget, block: true, side: 1 }).range(line.to));
  }
  return Decoration.set(ranges, true);
}
const diagnosticsField = StateField.define({
  create: diagnosticDecorations,
  update: (value, transaction) =>
    transaction.effects.some((e) => e.is(setResults)) ? diagnosticDecorations(transaction.state) : value.map(transaction.changes),
  provide: (field) => EditorView.decorations.from(field),
});

// ---- The document: its name and the bytes it was opened with.
const documentState = { fileName: 'prog.asm', argument: 'prog', original: null, lineEnd: '\n' };
let latest = null;
// When the page first showed results, and the steps of the latest run as
// performance marks (each name held once), for the figures of bench/page.mjs.
let firstShownAt;
function mark(name) {
  performance.clearMarks(name);
  performance.mark(name);
}

// A copy of the source's bytes, for the worker to take.
function sourceBytes(state) {
  if (documentState.original) return documentState.original.slice();
  const { doc } = state;
  return bytesOfText(doc.sliceString(0, doc.length, documentState.lineEnd));
}

// ---- The worker, made from a Blob: no script is fetched.
const worker = new Worker(URL.createObjectURL(new Blob([PELLUX_WORKER_SOURCE], { type: 'text/javascript' })));
// A change is assembled at once when no run is in flight; changes made
// during a run are assembled together when it ends, so there is no pause
// and never more than one run behind.
let sent = 0;
let busy = false;
let again = false;
const waiting = [];

function assemble(state = view.state) {
  if (busy) { again = true; return; }
  busy = true;
  const source = sourceBytes(state);
  worker.postMessage({
    id: ++sent, source: source.buffer, fileName: documentState.fileName, argument: documentState.argument,
    options: ($('warnings').checked ? kWarningsOption : 0) | ($('extended').checked ? kExtendedOption : 0),
    date: fixedDate,
  }, [source.buffer]);
  mark('pellux-run-sent');
}

worker.onmessage = ({ data }) => {
  busy = false;
  if (again) { again = false; assemble(); }
  if (data.id !== sent) return;
  mark('pellux-results-came');
  latest = data;
  if (firstShownAt === undefined) firstShownAt = performance.now();
  view.dispatch({ effects: setResults.of(latest) });
  mark('pellux-editor-shown');
  showPanes(latest);
  mark('pellux-panes-shown');
  for (const resolve of waiting.splice(0)) resolve(latest);
};

// ---- The panes beside the editor.
// The listing in blocks of lines that the browser lays out only when in
// view (content-visibility), each kept while its text stays the same: a
// 10,000-line listing laid out whole took longer than the run.
const kListingBlockLines = 128;
const listingBlocks = [];
const listingTexts = [];
function showListing(bytes) {
  const pane = $('listing');
  const text = textOfBytes(bytes);
  let from = 0;
  let block = 0;
  while (from < text.length) {
    let to = from;
    let lines = 0;
    for (; lines < kListingBlockLines && to < text.length; ++lines) {
      const end = text.indexOf('\n', to);
      to = end < 0 ? text.length : end + 1;
    }
    const piece = text.slice(from, to);
    if (block === listingBlocks.length) listingBlocks.push(pane.appendChild(element('div')));
    if (listingTexts[block] !== piece) {
      listingTexts[block] = piece;
      listingBlocks[block].textContent = piece;
      // Its height until first drawn, so that the scroll bar is right.
      listingBlocks[block].style.containIntrinsicSize = `auto ${lines}lh`;
    }
    from = to;
    ++block;
  }
  for (const extra of listingBlocks.splice(block)) extra.remove();
  listingTexts.length = block;
}

function showSymbols({ facts }) {
  const symbolRows = facts.symbols.map(([name, value]) => {
    const row = element('tr');
    row.append(element('td', name), element('td', `${hex(value, 4)}H`, 'number'), element('td', String(value), 'number'));
    return row;
  });
  $('symbols').querySelector('tbody').replaceChildren(...symbolRows);
}

function showMemory({ facts }) {
  const uses = ['free', 'reserved', 'bytes', 'written twice'];
  const rank = [0, 1, 2, 3];
  const pages = new Array(256).fill(0);
  const rangeRows = facts.memory.map(([first, last, use]) => {
    for (let page = first >> 8; page <= last >> 8; ++page) pages[page] = Math.max(pages[page], rank[use]);
    const row = element('tr');
    row.append(element('td', `${hex(first, 4)}H`), element('td', `${hex(last, 4)}H`),
      element('td', String(last - first + 1), 'number'), element('td', uses[use]));
    return row;
  });
  $('memory').querySelector('tbody').replaceChildren(...rangeRows);
  $('memory-strip').replaceChildren(...pages.map((use, page) => {
    const cell = element('div', undefined, ['', 'reserved', 'bytes', 'twice'][use]);
    cell.title = `${hex(page << 8, 4)}H: ${uses[use]}`;
    return cell;
  }));
}

// Only the pane in view is filled with each run's results; another is
// filled when chosen, if the results changed since it last was.
const paneFillers = {
  listing: (results) => showListing(results.listing),
  symbols: showSymbols,
  memory: showMemory,
  console: (results) => { $('console').textContent = utf8.decode(results.console) + utf8.decode(results.standardError); },
};
const paneShows = new Map();
function fillChosenPane() {
  for (const pane of document.querySelectorAll('.pane')) {
    if (pane.hidden || !latest || paneShows.get(pane.id) === latest) continue;
    paneFillers[pane.id](latest);
    paneShows.set(pane.id, latest);
  }
}

function showPanes(results) {
  const { facts } = results;
  fillChosenPane();
  const errors = facts.diagnostics.filter((d) => d.severity === 'error').length;
  const warnings = facts.diagnostics.length - errors;
  $('status').textContent = `${documentState.fileName}: ${errors} error(s), ${warnings} warning(s), ` +
    `status ${facts.status}, ${results.milliseconds.toFixed(1)} ms`;
  $('download-crf').disabled = results.crossReference.length === 0;
}

for (const button of document.querySelectorAll('#side nav button')) {
  button.addEventListener('click', () => {
    for (const other of document.querySelectorAll('#side nav button')) other.classList.toggle('chosen', other === button);
    for (const pane of document.querySelectorAll('.pane')) pane.hidden = pane.id !== button.dataset.pane;
    fillChosenPane();
  });
}

// ---- Downloads: the files as the run wrote them, named as it names them.
function download(part, extension) {
  if (!latest) return;
  const stem = documentState.fileName.replace(/\.[^.]*$/, '');
  const upper = /\.ASM$/.test(documentState.fileName);
  const link = element('a');
  link.href = URL.createObjectURL(new Blob([latest[part]], { type: 'application/octet-stream' }));
  link.download = stem + (upper ? extension.toUpperCase() : extension);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}
$('download-lst').addEventListener('click', () => download('listing', '.lst'));
$('download-hex').addEventListener('click', () => download('hex', '.hex'));
$('download-crf').addEventListener('click', () => download('crossReference', '.crf'));
$('warnings').addEventListener('change', () => assemble());
$('extended').addEventListener('change', () => assemble());

// ---- The editor.
const editorTheme = EditorView.theme({
  '&': { height: '100%' },
  '.cm-scroller': { fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace', fontSize: '13px' },
  '.cm-listing-gutter': { color: '#456', whiteSpace: 'pre', minWidth: '15ch', paddingLeft: '1ch' },
  '.cm-error-line': { backgroundColor: '#fdecee' },
  '.cm-warning-line': { backgroundColor: '#fff6e0' },
  '.cm-field-error': { textDecoration: 'underline wavy #b00020' },
  '.cm-field-warning': { textDecoration: 'underline wavy #8a5a00' },
  '.diagnostic': { padding: '0 0.5em 0.1em 2ch', fontFamily: 'system-ui, sans-serif', fontSize: '12px', whiteSpace: 'pre-wrap' },
  '.diagnostic.error': { color: '#b00020' },
  '.diagnostic.warning': { color: '#8a5a00' },
});
const extensions = [
  // A change goes to the worker as the editor takes it, before the editor
  // redraws (a plugin's update comes first), so the run overlaps that.
  ViewPlugin.define(() => ({
    update(update) {
      if (!update.docChanged) return;
      documentState.original = null;
      assemble(update.state);
    },
  })),
  // Tabs stop every 8 columns, as the assembler expands them.
  EditorState.tabSize.of(8), editorTheme, lineNumbers(), listingGutter, highlightSpecialChars(), history(), drawSelection(), highlightActiveLine(),
  // Enter starts the next line in column 1, where labels go; Tab is the
  // field separator the sources use (Escape, then Tab, leaves the editor).
  keymap.of([{ key: 'Enter', run: insertNewline }, { key: 'Tab', run: insertTab }, ...defaultKeymap, ...historyKeymap]), resultsField, diagnosticsField,
];
// In a shadow root CodeMirror adopts its style sheets instead of adding a
// <style> element, which the page's policy would refuse.
const editorRoot = $('editor').attachShadow({ mode: 'open' });
const editorBox = element('div');
editorBox.style.flex = '1';
editorBox.style.minWidth = '0';
editorRoot.append(editorBox);
const view = new EditorView({ root: editorRoot, parent: editorBox, state: EditorState.create({ doc: '', extensions }) });

// Opens a file's bytes under its name, as the command line is given it:
// "hello" for hello.asm, the whole name otherwise.
function openBytes(fileName, bytes) {
  documentState.fileName = fileName;
  documentState.argument = fileName.endsWith('.asm') ? fileName.slice(0, -4) : fileName;
  documentState.lineEnd = lineEndOf(bytes);
  view.setState(EditorState.create({ doc: textOfBytes(bytes), extensions }));
  documentState.original = bytes;
  assemble();
}

const examples = PELLUX_EXAMPLES;
for (const name of Object.keys(examples)) $('example').append(element('option', name));
const exampleBytes = (name) => Uint8Array.from(atob(examples[name]), (c) => c.charCodeAt(0));
$('example').addEventListener('change', () => openBytes($('example').value, exampleBytes($('example').value)));
$('open').addEventListener('change', async () => {
  const file = $('open').files[0];
  if (file) openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
});

// For the tests and the console: the latest results, and a promise of
// those of the text as it stands once no run is pending.
window.pellux = {
  openBytes,
  results: () => latest,
  fileName: () => documentState.fileName,
  firstShownAt: () => firstShownAt,
  settled: () => new Promise((resolve) => {
    if (latest && latest.id === sent && !busy) resolve(latest);
    else waiting.push(resolve);
  }),
  view,
};

$('example').value = 'hello.asm';
openBytes('hello.asm', exampleBytes('hello.asm'));
