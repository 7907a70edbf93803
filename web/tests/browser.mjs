// What the page's tests share: the page in headless Chromium, the command
// line's own run of a source, and the folder the screenshots go to.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, existsSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

export const sourceDir = process.env.PELLUX_SOURCE_DIR;
export const artifacts = process.env.PELLUX_ARTIFACTS;
// The date of the goldens' listings: 2026-12-22 12:34:56 UTC.
export const kSourceDate = '1797942896';
mkdirSync(artifacts, { recursive: true });
// From the build tree's node_modules (an import does not look there).
const puppeteer = createRequire(join(process.env.PELLUX_NODE_MODULES, 'x.js'))('puppeteer-core');

export async function openPage() {
  for (const name of ['PELLUX_PAGE', 'PELLUX_NATIVE', 'PELLUX_CHROMIUM'])
    if (!existsSync(process.env[name])) throw new Error(`${name}: ${process.env[name]} does not exist`);
  const browser = await puppeteer.launch({
    executablePath: process.env.PELLUX_CHROMIUM,
    args: ['--no-sandbox', '--headless=new', '--disable-gpu'],
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 800 });
  const seen = { requests: [], violations: [], errors: [], dialogs: 0 };
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('pageerror', (error) => seen.errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') seen.errors.push(message.text()); });
  page.on('dialog', async (dialog) => { seen.dialogs += 1; await dialog.dismiss(); });
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.violatedDirective));
  });
  const url = `${pathToFileURL(process.env.PELLUX_PAGE)}?source-date-epoch=${kSourceDate}`;
  await page.goto(url);
  await settled(page);
  return { browser, page, seen };
}

// The results of the text as it stands, once no run is pending; the parts
// as base64.
export function settled(page) {
  return page.evaluate(async () => {
    const results = await window.pellux.settled();
    const base64 = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    const parts = {};
    for (const name of ['listing', 'hex', 'crossReference', 'console', 'standardError']) parts[name] = base64(results[name]);
    return { facts: results.facts, parts };
  }).then(({ facts, parts }) => {
    const bytes = {};
    for (const [name, text] of Object.entries(parts)) bytes[name] = Buffer.from(text, 'base64');
    return { facts, ...bytes };
  });
}

export async function openBytes(page, fileName, bytes) {
  await page.evaluate((name, text) => {
    window.pellux.openBytes(name, Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
  }, fileName, Buffer.from(bytes).toString('base64'));
  return settled(page);
}

// Types as a person would: Enter and Tab as keys.
export async function typeText(page, text) {
  for (const piece of text.split(/([\n\t])/)) {
    if (piece === '\n') await page.keyboard.press('Enter');
    else if (piece === '\t') await page.keyboard.press('Tab');
    else if (piece) await page.keyboard.type(piece);
  }
}

// The command line's run of the bytes as NAME.asm: its files, standard
// output and error, and status.
export function commandLine(bytes, stem, options = []) {
  const dir = mkdtempSync(join(tmpdir(), 'pellux-page-'));
  try {
    writeFileSync(join(dir, `${stem}.asm`), bytes);
    const run = spawnSync(process.env.PELLUX_NATIVE, [...options, stem], {
      cwd: dir, env: { ...process.env, SOURCE_DATE_EPOCH: kSourceDate }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    const read = (extension) => (existsSync(join(dir, stem + extension)) ? readFileSync(join(dir, stem + extension)) : Buffer.alloc(0));
    return {
      listing: read('.lst'), hex: read('.hex'), crossReference: read('.crf'),
      console: run.stdout, standardError: run.stderr, status: run.status,
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
