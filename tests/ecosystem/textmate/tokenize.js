// Tokenizes files with a TextMate grammar as VS Code does (vscode-textmate
// on vscode-oniguruma) and prints, as JSON, each file's lines as lists of
// tokens {start, end, scopes}.
//
// usage: node tokenize.js GRAMMAR FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

async function main() {
  const [grammarPath, ...files] = process.argv.slice(2);
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
  });
  const grammar = await registry.loadGrammar('source.pellux');
  if (!grammar) throw new Error(`${grammarPath}: no grammar of scope source.pellux`);
  const result = {};
  for (const file of files) {
    let stack = textmate.INITIAL;
    result[file] = fs.readFileSync(file, 'latin1').split(/\r?\n/).map((line) => {
      const tokens = grammar.tokenizeLine(line, stack);
      stack = tokens.ruleStack;
      return tokens.tokens.map((t) => ({ start: t.startIndex, end: Math.min(t.endIndex, line.length), scopes: t.scopes }));
    });
  }
  process.stdout.write(JSON.stringify(result));
}

main().catch((failure) => {
  console.error(`tokenize.js: ${failure.stack || failure}`);
  process.exit(1);
});
