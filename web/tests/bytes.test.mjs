// Source bytes and the editor's text: each byte is its one character, runs
// of ASCII or not, every byte comes back as itself, and a character with no
// byte of its own goes in as its UTF-8 bytes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bytesOfText, glyphOf, textOfBytes } from '../page/bytes.js';

const every = Uint8Array.from({ length: 256 }, (_, byte) => byte);
const byteCases = {
  empty: [],
  ascii: Buffer.from('\tMVI\tA,41H\r\n\f', 'latin1'),
  'high first': [0xB0, 0x41, 0x42],
  'high last': [0x41, 0x42, 0xFE],
  'high only': [0x80, 0xFF, 0xE1],
  'high between runs': [0x41, 0xC4, 0xC4, 0x42, 0x43, 0x80, 0x44],
  'every byte': every,
  'every byte twice, backwards': [...every].reverse().concat([...every]),
};

test('each byte is its glyph, and the glyphs are the bytes again', () => {
  for (const [name, list] of Object.entries(byteCases)) {
    const bytes = Uint8Array.from(list);
    const text = textOfBytes(bytes);
    assert.equal(text, Array.from(bytes, glyphOf).join(''), name);
    assert.equal([...text].length, bytes.length, name);
    assert.deepEqual(bytesOfText(text), bytes, name);
  }
  assert.equal(new Set(Array.from(every, glyphOf)).size, 256);
});

test('a character with no byte of its own is its UTF-8 bytes', () => {
  const textCases = [
    ['€', 'e282ac'],
    ['a😀b', '61f09f988062'],
    ['\ud800', 'efbfbd'],
    ['x\udc00\ud800y', '78efbfbdefbfbd79'],
    ['é€░', '82e282acb0'],
  ];
  for (const [text, hex] of textCases) assert.equal(Buffer.from(bytesOfText(text)).toString('hex'), hex, text);
});
