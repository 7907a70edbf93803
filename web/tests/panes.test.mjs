// What the page shows of a run beside the source: the listing's columns in
// the editor's gutter, the listing pane (laid out in blocks of lines) as
// the run's listing whatever it was before, and a pane out of view filled
// with the latest run once chosen.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { textOfBytes } from '../page/bytes.js';
import { openBytes, openPage } from './browser.mjs';

let browser;
let page;
before(async () => ({ browser, page } = await openPage()));
after(() => browser.close());

// The text of the listing gutter beside each editor line, by line number.
function gutterColumns() {
  return page.evaluate(() => {
    const { view } = window.pellux;
    const columns = {};
    for (const marker of view.dom.querySelectorAll('.cm-listing-gutter .cm-gutterElement')) {
      if (marker.style.visibility === 'hidden' || !marker.textContent) continue;
      const box = marker.getBoundingClientRect();
      const block = view.lineBlockAtHeight((box.top + box.bottom) / 2 - view.documentTop);
      columns[view.state.doc.lineAt(block.from).number] = marker.textContent;
    }
    return columns;
  });
}

test('the gutter gives each line its address and first bytes, or its value', async () => {
  const cases = [
    ['\tORG\t100H', '0100'],
    ['X\tEQU\t35H', '0035 ='],
    ['\tMVI\tA,41H', '0100 3E 41'],
    ['\tDB\t1,2,3', '0102 01 02 03'],
    ['\tDB\t4,5,6,7', '0105 04 05 06 …'],
    ['; a comment', undefined],
    ['\tDS\t10H', '0109'],
    ['\tEND', '0119 '],
  ];
  const source = cases.map(([line]) => `${line}\n`).join('');
  const made = await openBytes(page, 'columns.asm', Buffer.from(source, 'latin1'));
  assert.equal(made.facts.status, 0, JSON.stringify(made.facts.diagnostics));
  const shown = await gutterColumns();
  for (const [at, [line, columns]] of cases.entries()) assert.equal(shown[at + 1], columns, line);
});

// A source of `count` lines of bytes, a comment with bytes above 7FH among
// them, so that its listing runs to several blocks and pages.
function sourceOf(count, value) {
  const lines = ['\tORG\t100H'];
  for (let at = 1; at < count; ++at)
    lines.push(at % 50 === 0 ? `; \xB0\xE1 ${at}` : `${at % 10 ? '' : `L${at}:`}\tDB\t${(at * value) % 256}`);
  return Buffer.from(`${lines.join('\n')}\n\tEND\n`, 'latin1');
}
const shownText = (id) => page.evaluate((pane) => document.getElementById(pane).textContent, id);

test('the listing pane is the run\'s listing as it grows, changes and shrinks', async () => {
  for (const [count, value] of [[600, 1], [900, 1], [900, 7], [200, 7], [0, 1], [900, 7]]) {
    const made = await openBytes(page, 'blocks.asm', sourceOf(count, value));
    assert.equal(made.facts.status, 0, `${count} lines`);
    assert.equal(await shownText('listing'), textOfBytes(made.listing), `${count} lines, ${value}`);
  }
});

test('a pane out of view shows the latest run once chosen', async () => {
  const choose = (pane) => page.click(`#side nav [data-pane="${pane}"]`);
  await openBytes(page, 'first.asm', Buffer.from('FIRST\tEQU\t1\n\tEND\n', 'latin1'));
  await choose('symbols');
  assert.match(await shownText('symbols'), /FIRST/);
  const made = await openBytes(page, 'second.asm', Buffer.from('SECOND\tEQU\t2\n\tDB\t1\n\tEND\n', 'latin1'));
  assert.match(await shownText('symbols'), /SECOND/);
  assert.doesNotMatch(await shownText('symbols'), /FIRST/);
  await choose('listing');
  assert.equal(await shownText('listing'), textOfBytes(made.listing));
  await choose('console');
  assert.equal(await shownText('console'), Buffer.concat([made.console, made.standardError]).toString('utf8'));
  await choose('memory');
  assert.match(await shownText('memory'), /0000H\s*0000H\s*1\s*bytes/);
  await choose('listing');
});
