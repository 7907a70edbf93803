// The page's bytes are the command line's: every golden source (its
// listing, HEX and cross-reference files, console text, status and
// standard error as tests/golden holds them) and every example (against
// the program run on it), the sources taken as bytes; and a file opened
// through the page's file chooser keeps its CR LF line ends and its bytes
// above 7FH.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { artifacts, commandLine, openBytes, openPage, settled, sourceDir } from './browser.mjs';

let browser;
let page;
before(async () => ({ browser, page } = await openPage()));
after(() => browser.close());

const goldenDir = join(sourceDir, 'tests/golden');
const read = (path) => (existsSync(path) ? readFileSync(path) : Buffer.alloc(0));

function assertSameRun(made, expected, name) {
  for (const part of ['listing', 'hex', 'crossReference', 'console', 'standardError'])
    assert.deepEqual(made[part], expected[part], `${name}: ${part}`);
  assert.equal(made.facts.status, expected.status, `${name}: status`);
}

test('every golden source gives the golden files', async () => {
  const names = readdirSync(goldenDir).filter((n) => n.endsWith('.asm')).sort();
  assert.ok(names.length > 5);
  for (const fileName of names) {
    const stem = fileName.slice(0, -4);
    const [status, ...errorLines] = read(join(goldenDir, `${stem}.status`)).toString('latin1').split('\n');
    const expected = {
      listing: read(join(goldenDir, `${stem}.lst`)),
      hex: read(join(goldenDir, `${stem}.hex`)),
      crossReference: read(join(goldenDir, `${stem}.crf`)),
      console: read(join(goldenDir, `${stem}.console`)),
      standardError: Buffer.from(errorLines.join('\n'), 'latin1'),
      status: Number(status),
    };
    assertSameRun(await openBytes(page, fileName, read(join(goldenDir, fileName))), expected, fileName);
  }
});

test('every example, with and without warnings, is what the program makes of it', async () => {
  const examples = join(sourceDir, 'examples');
  // Those the page lists: not one with options, which includes a file.
  const plain = (n) => n.endsWith('.asm') && !existsSync(join(examples, `${n.slice(0, -4)}.options`));
  for (const fileName of readdirSync(examples).filter(plain)) {
    const bytes = read(join(examples, fileName));
    const stem = fileName.slice(0, -4);
    assertSameRun(await openBytes(page, fileName, bytes), commandLine(bytes, stem), fileName);
    await page.click('#warnings');
    assertSameRun(await settled(page), commandLine(bytes, stem, ['-W']), `${fileName} -W`);
    await page.click('#warnings');
  }
});

test('a file opened from disk is assembled as its bytes: CR LF and bytes above 7FH kept', async () => {
  const bytes = Buffer.concat([
    Buffer.from("\tORG\t100H\r\nT:\tDB\t'", 'latin1'), Buffer.from([0x80, 0xE1, 0xFE]),
    Buffer.from("',0\r\n\tDB\t'A'\n\tMVI\tB,\t2\rX\tEQU\t3\r\n\tEND\r\n", 'latin1'),
  ]);
  const folder = mkdtempSync(join(tmpdir(), 'pellux-open-'));
  writeFileSync(join(folder, 'mixed.asm'), bytes);
  const chooser = await page.$('#open');
  await chooser.uploadFile(join(folder, 'mixed.asm'));
  await page.waitForFunction(() => window.pellux.fileName() === 'mixed.asm');
  const made = await settled(page);
  assertSameRun(made, commandLine(bytes, 'mixed'), 'mixed.asm');
  assert.ok(made.hex.includes(Buffer.from('80E1FE', 'latin1')));
  await page.screenshot({ path: join(artifacts, 'opened-file.png') });
});

test('the extended language, as -x gives it, when its box is ticked', async () => {
  const extendedDir = join(sourceDir, 'tests/golden_extended');
  // The sources that need no include file and no other option.
  const names = readdirSync(extendedDir)
    .filter((n) => n.endsWith('.asm') && !existsSync(join(extendedDir, `${n.slice(0, -4)}.options`)))
    .sort();
  assert.ok(names.length >= 2);
  for (const fileName of names) {
    const bytes = read(join(extendedDir, fileName));
    const stem = fileName.slice(0, -4);
    await openBytes(page, fileName, bytes);
    await page.click('#extended');
    assertSameRun(await settled(page), commandLine(bytes, stem, ['-x']), `${fileName} -x`);
    await page.click('#extended');
  }
});
