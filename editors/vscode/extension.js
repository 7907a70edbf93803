// Starts pellux-lsp for pellux sources.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('pellux').get('serverPath', 'pellux-lsp');
  client = new LanguageClient('pellux', 'pellux', { command }, { documentSelector: [{ language: 'pellux' }] });
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
