// Source bytes and the editor's text: bytes below 80H are themselves, the
// others the glyphs of code page 437 (as the console shows them), so every
// file opens and saves back byte for byte. A character typed that has no
// byte of its own goes in as its UTF-8 bytes.
const HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const byteOf = new Map([...HIGH].map((glyph, index) => [glyph, 0x80 + index]));

const glyphs = Array.from({ length: 256 }, (_, byte) => (byte < 0x80 ? String.fromCharCode(byte) : HIGH[byte - 0x80]));

export function textOfBytes(bytes) {
  const pieces = new Array(bytes.length);
  for (let at = 0; at < bytes.length; ++at) pieces[at] = glyphs[bytes[at]];
  return pieces.join('');
}

export function bytesOfText(text) {
  const out = new Uint8Array(text.length * 3);
  const utf8 = new TextEncoder();
  let size = 0;
  for (const char of text) {
    const code = char.codePointAt(0);
    if (code < 0x80) out[size++] = code;
    else if (byteOf.has(char)) out[size++] = byteOf.get(char);
    else size += utf8.encodeInto(char, out.subarray(size)).written;
  }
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
