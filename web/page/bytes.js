// Source bytes and the editor's text: bytes below 80H are themselves, the
// others the glyphs of code page 437 (as the console shows them), so every
// file opens and saves back byte for byte. A character typed that has no
// byte of its own goes in as its UTF-8 bytes.
const HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const byteOf = new Map([...HIGH].map((glyph, index) => [glyph, 0x80 + index]));

export function textOfBytes(bytes) {
  let text = '';
  for (const byte of bytes) text += byte < 0x80 ? String.fromCharCode(byte) : HIGH[byte - 0x80];
  return text;
}

export function bytesOfText(text) {
  const out = [];
  const utf8 = new TextEncoder();
  for (const char of text) {
    const code = char.codePointAt(0);
    if (code < 0x80) out.push(code);
    else if (byteOf.has(char)) out.push(byteOf.get(char));
    else out.push(...utf8.encode(char));
  }
  return new Uint8Array(out);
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
