// The page makes no request but for itself and its worker (a Blob), its
// policy is never broken in use, and a source full of markup stays text:
// in the editor, in the messages under its lines and in the listing.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { artifacts, openBytes, openPage } from './browser.mjs';

const kMarkup = [
  '<script>alert(1)</script>',
  "\tDB\t'<img src=x onerror=alert(2)>'",
  '\tJMP\t<b>bold</b>',
  '\tEND',
  '',
].join('\n');

test('markup in a source shows as text, and nothing is fetched', async () => {
  const { browser, page, seen } = await openPage();
  try {
    const made = await openBytes(page, 'markup.asm', Buffer.from(kMarkup, 'latin1'));
    assert.equal(made.facts.status, 1);
    assert.ok(made.facts.diagnostics.length > 0);
    const shown = await page.evaluate(() => ({
      editor: window.pellux.view.contentDOM.textContent,
      listing: document.getElementById('listing').textContent,
      messages: [...window.pellux.view.contentDOM.querySelectorAll('.diagnostic')].map((m) => m.textContent),
      scripts: document.querySelectorAll('script').length,
      elements: document.querySelectorAll('img, b').length + window.pellux.view.contentDOM.querySelectorAll('img, b, script').length,
      violations: window.violations,
    }));
    assert.ok(shown.editor.includes('<script>alert(1)</script>'));
    assert.ok(shown.listing.includes('<img src=x onerror=alert(2)>'));
    assert.ok(shown.listing.includes('<B>BOLD</B>') || shown.listing.includes('<b>bold</b>'));
    assert.ok(shown.messages.length > 0);
    assert.equal(shown.scripts, 1);
    assert.equal(shown.elements, 0);
    assert.deepEqual(shown.violations, []);
    assert.equal(seen.dialogs, 0);
    await page.screenshot({ path: join(artifacts, 'markup-as-text.png') });

    // Every pane drawn once: still no request, no violation.
    for (const pane of ['symbols', 'memory', 'console', 'listing']) await page.click(`#side nav [data-pane="${pane}"]`);
    const kinds = seen.requests.map((url) => url.split(':')[0]);
    assert.deepEqual(kinds, ['file', 'blob'], seen.requests.join(' '));
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(seen.errors, []);
  } finally {
    await browser.close();
  }
});

test('the policy allows the page\'s own script and style, a worker from a Blob and WebAssembly, nothing else', async () => {
  const { browser, page } = await openPage();
  try {
    const found = await page.evaluate(async () => {
      const outcomes = {};
      try { await fetch('data:text/plain,x'); outcomes.fetch = 'allowed'; } catch { outcomes.fetch = 'refused'; }
      const script = document.createElement('script');
      script.textContent = 'window.injected = true;';
      document.body.append(script);
      outcomes.inlineScript = window.injected ? 'allowed' : 'refused';
      outcomes.policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]').content;
      return outcomes;
    });
    assert.equal(found.fetch, 'refused');
    assert.equal(found.inlineScript, 'refused');
    const directives = found.policy.split(';').map((d) => d.trim().split(/\s+/));
    const named = Object.fromEntries(directives.map(([name, ...values]) => [name, values]));
    assert.deepEqual(named['default-src'], ["'none'"]);
    assert.deepEqual(named['connect-src'], ["'none'"]);
    assert.deepEqual(named['worker-src'], ['blob:']);
    assert.equal(named['script-src'].length, 2);
    assert.match(named['script-src'][0], /^'sha256-[A-Za-z0-9+/]+=*'$/);
    assert.equal(named['script-src'][1], "'wasm-unsafe-eval'");
    assert.match(named['style-src'].join(' '), /^'sha256-[A-Za-z0-9+/]+=*'$/);
    assert.ok(!found.policy.includes('unsafe-inline') && !found.policy.includes("'unsafe-eval'"));
  } finally {
    await browser.close();
  }
});
