// Source bytes and the editor's text: bytes below 80H are themselves, the
// others the glyphs of code page 437 (as the console shows them), so every
// file opens and saves back byte for byte. A character typed that has no
// byte of its own goes in as its UTF-8 bytes.
const HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const byteOf = new Map([...HIGH].map((glyph, index) => [glyph, 0x80 + index]));

const glyphs = Array.from({ length: 256 }, (_, byte) => (byte < 0x80 ? String.fromCharCode(byte) : HIGH[byte - 0x80]));
// The byte's character: what textOfBytes gives each byte.
export const glyphOf = (byte) => glyphs[byte];
// One character a byte, the same as ASCII below 80H, decoded natively;
// the characters from the bytes above are then put right, by position.
const oneCharacterAByte = new TextDecoder('windows-1252');
const pastAsciiCharacter = /[^\0-\x7f]/g;

export function textOfBytes(bytes) {
  return oneCharacterAByte.decode(bytes).replace(pastAsciiCharacter, (_, at) => glyphs[bytes[at]]);
}

// Each character past 7FH, whole (a pair of surrogates is one).
const pastAscii = /[^\0-\x7f]/gu;
const utf8 = new TextEncoder();

export function bytesOfText(text) {
  if (!/[^\0-\x7f]/.test(text)) return utf8.encode(text);
  const out = new Uint8Array(text.length * 3);
  let size = 0;
  let from = 0;
  for (const found of text.matchAll(pastAscii)) {
    size += utf8.encodeInto(text.slice(from, found.index), out.subarray(size)).written;
    const char = found[0];
    if (byteOf.has(char)) out[size++] = byteOf.get(char);
    else size += utf8.encodeInto(char, out.subarray(size)).written;
    from = found.index + char.length;
  }
  size += utf8.encodeInto(text.slice(from), out.subarray(size)).written;
  return out.slice(0, size);
}

// The line end a file mostly uses, which an edited text is saved with.
export function lineEndOf(bytes) {
  let crlf = 0, lf = 0, cr = 0;
  for (let at = 0; at < bytes.length; ++at) {
    if (bytes[at] === 13) {
      if (bytes[at + 1] === 10) { ++crlf; ++at; } else ++cr;
    } else if (bytes[at] === 10) ++lf;
  }
  if (crlf >= lf && crlf >= cr && crlf > 0) return '\r\n';
  return cr > lf ? '\r' : '\n';
}
