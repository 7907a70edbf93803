// A person at the page: types a program with an error, sees the message
// under its line, fixes it, and downloads the HEX file, which is the one
// the command line makes of the same text; and types into a long source,
// whose runs go one at a time, the keys of one run's time into the next.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { artifacts, commandLine, openBytes, openPage, settled, typeText } from './browser.mjs';

const kProgram = '\tORG\t100H\nSTART:\tMVI\tA,41H\n\tJMP\tNOWHERE\n\tEND\tSTART\n';

// The lines of the editor with the messages shown under each.
function linesWithMessages(page) {
  return page.evaluate(() => {
    const content = window.pellux.view.contentDOM;
    const rows = [];
    for (const node of content.children) {
      if (node.classList.contains('cm-line')) rows.push({ text: node.textContent, messages: [] });
      else for (const message of node.querySelectorAll('.diagnostic')) rows.at(-1).messages.push(message.textContent);
    }
    return rows;
  });
}

test('an error shows under its line, goes once fixed, and the HEX is the command line\'s', async () => {
  const { browser, page, seen } = await openPage();
  try {
    await page.click('pierce/.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await typeText(page, kProgram);
    const wrong = await settled(page);
    assert.equal(wrong.facts.status, 1);
    const rows = await linesWithMessages(page);
    assert.equal(rows[2].text, '\tJMP\tNOWHERE');
    assert.equal(rows[2].messages.length, 1, JSON.stringify(rows));
    assert.match(rows[2].messages[0], /^error: /);
    for (const [at, row] of rows.entries()) if (at !== 2) assert.deepEqual(row.messages, [], row.text);
    await page.screenshot({ path: join(artifacts, 'error-under-its-line.png') });

    // A double click on NOWHERE selects it; START goes in its place.
    const { x, y } = await page.evaluate(() => {
      const { view } = window.pellux;
      const box = view.coordsAtPos(view.state.doc.toString().indexOf('NOWHERE') + 3);
      return { x: box.left, y: (box.top + box.bottom) / 2 };
    });
    await page.mouse.click(x, y, { clickCount: 2 });
    await typeText(page, 'START');
    const fixed = await settled(page);
    assert.equal(fixed.facts.status, 0, JSON.stringify(fixed.facts.diagnostics));
    assert.deepEqual(fixed.facts.diagnostics, []);
    assert.ok((await linesWithMessages(page)).every((row) => row.messages.length === 0));
    await page.screenshot({ path: join(artifacts, 'fixed.png') });

    const folder = mkdtempSync(join(tmpdir(), 'pellux-download-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
    const done = new Promise((resolve) => session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') resolve();
    }));
    const begun = once(session, 'Browser.downloadWillBegin');
    await page.click('#download-hex');
    const [{ suggestedFilename }] = await begun;
    await done;
    assert.equal(suggestedFilename, 'hello.hex');
    const expected = commandLine(Buffer.from(kProgram.replace('NOWHERE', 'START'), 'latin1'), 'hello');
    assert.equal(expected.status, 0);
    assert.deepEqual(readFileSync(join(folder, suggestedFilename)), expected.hex);
    assert.deepEqual(seen.errors, []);
  } finally {
    await browser.close();
  }
});

test('keys typed during a run go into the next, one run at a time, the last of the text as typed', async () => {
  const { browser, page, seen } = await openPage();
  try {
    const lines = Array.from({ length: 10000 }, (_, at) => `\tDB\t${at % 256}`);
    await openBytes(page, 'long.asm', Buffer.from(`${lines.join('\n')}\n\tEND\n`, 'latin1'));
    // Every run the page asks of its worker, and how many are out at once
    // (an answer counts as it reaches the page's handler).
    await page.evaluate(() => {
      const runs = { sources: [], out: 0, most: 0, watched: false };
      window.runs = runs;
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function postRun(message, transfer) {
        if (!runs.watched) {
          runs.watched = true;
          const handler = this.onmessage;
          this.onmessage = (event) => {
            runs.out -= 1;
            handler.call(this, event);
          };
        }
        runs.out += 1;
        runs.most = Math.max(runs.most, runs.out);
        runs.sources.push(new TextDecoder('latin1').decode(message.source));
        return post.call(this, message, transfer);
      };
      const { view } = window.pellux;
      view.dispatch({ selection: { anchor: 0 } });
      view.focus();
    });
    const typed = ';one key after another ';
    await typeText(page, typed);
    const made = await settled(page);
    assert.equal(made.facts.status, 0, JSON.stringify(made.facts.diagnostics));
    const runs = await page.evaluate(() => ({ ...window.runs, text: window.pellux.view.state.doc.toString() }));
    assert.equal(runs.most, 1);
    assert.ok(runs.sources.length >= 1 && runs.sources.length <= typed.length, String(runs.sources.length));
    assert.ok(runs.text.startsWith(`${typed}\tDB\t0\n`));
    assert.equal(runs.sources.at(-1), runs.text);
    assert.deepEqual(seen.errors, []);
  } finally {
    await browser.close();
  }
});
