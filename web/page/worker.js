// Appended to the Emscripten module (createPellux) to make the worker's
// source: each message is one run, answered with its results.
const pelluxReady = createPellux();
const nameBytes = new TextEncoder();
const factsText = new TextDecoder();
// The numbers of one line of the run, as pellux_web.cpp writes them.
const kLineFields = 8;

// Where each source line's numbers start (the last the run made of it), -1
// for a line it made none of: the editor looks up only the lines in view.
function recordsByLine(lines) {
  let last = 0;
  for (let at = 0; at < lines.length; at += kLineFields) last = Math.max(last, lines[at]);
  const recordOf = new Int32Array(last + 1).fill(-1);
  for (let at = 0; at < lines.length; at += kLineFields) recordOf[lines[at]] = at;
  return recordOf;
}

self.onmessage = async ({ data }) => {
  const assembler = await pelluxReady;
  const heap = () => assembler.HEAPU8;
  const put = (bytes) => {
    const at = assembler._malloc(bytes.length + 1) >>> 0;
    heap().set(bytes, at);
    heap()[at + bytes.length] = 0;
    return at;
  };
  const started = performance.now();
  const source = new Uint8Array(data.source);
  const pointers = [put(source), put(nameBytes.encode(data.fileName)), put(nameBytes.encode(data.argument))];
  const results = assembler._pellux_run(pointers[0], source.length, pointers[1], pointers[2], data.options, data.date);
  const part = (index) => {
    const at = assembler._pellux_part(results, index) >>> 0;
    return heap().slice(at, at + (assembler._pellux_part_size(results, index) >>> 0));
  };
  const lines = new Int32Array(part(6).buffer);
  const answer = {
    id: data.id,
    facts: JSON.parse(factsText.decode(part(0))),
    listing: part(1),
    hex: part(2),
    crossReference: part(3),
    console: part(4),
    standardError: part(5),
    lines,
    recordOf: recordsByLine(lines),
  };
  assembler._pellux_free(results);
  for (const pointer of pointers) assembler._free(pointer);
  answer.milliseconds = performance.now() - started;
  self.postMessage(answer, [answer.listing.buffer, answer.hex.buffer, answer.crossReference.buffer,
    answer.console.buffer, answer.standardError.buffer, lines.buffer, answer.recordOf.buffer]);
};
