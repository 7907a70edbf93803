// Starts pellux-lsp for pellux sources.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const settings = vscode.workspace.getConfiguration('pellux');
  const command = settings.get('serverPath', 'pellux-lsp');
  client = new LanguageClient('pellux', 'pellux', { command }, {
    documentSelector: [{ language: 'pellux' }],
    // {"pellux": {"warnings", "extended", "includeFolders"}} at the start and on every change.
    initializationOptions: {
      pellux: {
        warnings: settings.get('warnings', true),
        extended: settings.get('extended', false),
        includeFolders: settings.get('includeFolders', []),
      },
    },
    synchronize: { configurationSection: 'pellux' },
  });
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
