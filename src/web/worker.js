// The conversion of one file, in a worker of its own: the page posts the chosen File; the core
// asks for the file's bytes as it reads (webPull), and gets them slice by slice (Blob.slice),
// never the whole file at once. Back to the page go the progress, the messages, the first
// rows, and out.txt's bytes block by block as the core forms them, which the page gathers into
// a Blob while the reading goes on. The page ends the worker after one file, which gives all
// its memory back.
//
// Where the browser lets WebAssembly wait for a promise (WebAssembly.Suspending), a second
// worker, started from this same script, reads the slices ahead and posts them over a
// MessageChannel while the core converts the ones before: the core's pull waits only when the
// next slice is not there yet. Elsewhere the core's pull reads each slice itself when it needs
// it (FileReaderSync), and the reading and the conversion take turns.
//
// Before this script the page's build puts the core (TbxCore, made by Emscripten) and its
// WebAssembly, as base64 in coreWasm.
'use strict';

// Bytes read from the file at once: each read costs a round trip to the browser's process,
// so larger slices read faster (Chromium here: 4 MiB 130 MB/s, 16 MiB 170 MB/s).
const sliceSize = 16 << 20;
// Slices the reading worker may be ahead of the conversion: read and posted, not yet taken.
const slicesAhead = 2;
// What webPull returns when the browser could not read the file: ~0 as 32 bits.
const pullFailed = -1;

function reason(error) {
  return String((error && error.message) || error);
}

// The reading worker: posts the file's slices to port in order, each as { bytes } (its
// ArrayBuffer transferred), at most slicesAhead before the converting worker tells it (any
// message) that it took one; { reason } when the browser could not read the file. An empty
// slice ends a file that shrank after it was chosen.
function readAhead(file, port) {
  const reader = new FileReaderSync();
  let at = 0;
  let ahead = 0;
  let ended = false;
  const readOn = () => {
    while (!ended && ahead < slicesAhead && at < file.size) {
      let bytes;
      try {
        bytes = reader.readAsArrayBuffer(file.slice(at, at + sliceSize));
      } catch (error) {
        port.postMessage({ reason: reason(error) });
        ended = true;
        return;
      }
      at += bytes.byteLength;
      ended = bytes.byteLength === 0;
      ++ahead;
      port.postMessage({ bytes }, [bytes]);
    }
  };
  port.onmessage = () => {
    --ahead;
    readOn();
  };
  readOn();
}

function wasmBytes() {
  const text = atob(coreWasm);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// A few term entries as a vendor's export has them, for the warm-up: the shapes the core meets
// most, with text outside ASCII.
const sampleEntries = [
  ['Preview package setting upload channel archive workbook node token account.', 'pointer',
   'Noun', 'de-DE', 'Zeiger'],
  ['A field that holds the name of the user\'s mailbox.', 'mailbox name', 'Noun', 'ja-JP',
   'メールボックス名'],
  ['To copy a file from a server to this device.', 'download', 'Verb', 'ru-RU', 'загрузить'],
].map(([definition, term, pos, lang, target]) =>
  '      <termEntry>\r\n        <langSet xml:lang="en-US">\r\n          <descripGrp>\r\n' +
  '            <descrip type="definition">' + definition + '</descrip>\r\n' +
  '          </descripGrp>\r\n          <ntig>\r\n            <termGrp>\r\n' +
  '              <term>' + term + '</term>\r\n' +
  '              <termNote type="partOfSpeech">' + pos + '</termNote>\r\n' +
  '            </termGrp>\r\n          </ntig>\r\n        </langSet>\r\n' +
  '        <langSet xml:lang="' + lang + '">\r\n          <ntig>\r\n            <termGrp>\r\n' +
  '              <term>' + target + '</term>\r\n' +
  '              <termNote type="partOfSpeech">' + pos + '</termNote>\r\n' +
  '            </termGrp>\r\n          </ntig>\r\n        </langSet>\r\n      </termEntry>\r\n')
  .join('');

// The core's first megabytes run in code compiled in haste, until the browser has compiled
// the parts that run most again with care, in the background. So that a chosen file meets the
// careful code, the worker converts a made-up term base of warmUpBytes as soon as the page
// starts it, a round of warmUpRound bytes at a time, each read as a file of at least 4 MiB is
// read (in pieces), and then drops that instance of the core: the compiled code stays with the
// module. A file that comes meanwhile waits for the round under way only.
const warmUpBytes = 2 << 20;
const warmUpRound = 512 << 10;
// Set when the file comes: no more warm-up.
let fileCame = false;

function warmUp(module) {
  const utf8 = new TextEncoder();
  const head = utf8.encode('<?xml version="1.0" encoding="UTF-8"?>\r\n' +
    '<martif type="TBX" xml:lang="en-US">\r\n  <text>\r\n    <body>\r\n');
  const entries = utf8.encode(sampleEntries.repeat(Math.ceil((64 << 10) / sampleEntries.length)));
  const parts = [head];
  for (let size = 0; size < warmUpRound; size += entries.length) parts.push(entries);
  parts.push(utf8.encode('    </body>\r\n  </text>\r\n</martif>\r\n'));
  let part = 0;
  let at = 0;
  let core = null;
  const page = {
    pull(into, capacity) {
      for (; part < parts.length && at >= parts[part].length; ++part) at = 0;
      if (part === parts.length) return 0;
      const n = Math.min(capacity, parts[part].length - at);
      core.HEAPU8.set(parts[part].subarray(at, at + n), into);
      at += n;
      return n;
    },
    progress() {}, rowCount() {}, rows() {}, tableRow() {}, message() {},
  };
  const instantiateWasm = (imports, ready) => {
    ready(new WebAssembly.Instance(module, imports), module);
    return {};
  };
  // Between rounds the worker takes its messages: the file, when it has come.
  const rounds = (left) => {
    if (fileCame || left === 0) return undefined;
    part = 0;
    at = 0;
    const name = core._malloc(1);
    core.HEAPU8[name] = 0;
    core._webConvert(4 << 20, name);
    return new Promise((resolve) => setTimeout(resolve, 0)).then(() => rounds(left - 1));
  };
  if (fileCame) return Promise.resolve();
  return TbxCore({ instantiateWasm, page, print() {}, printErr() {} }).then((made) => {
    core = made;
    return rounds(Math.ceil(warmUpBytes / warmUpRound));
  });
}

// The core, compiled: at the page's { warm } (then warmed up), or at the file when none came.
let compiled = null;

function compile() {
  return WebAssembly.compile(wasmBytes());
}

self.onmessage = (event) => {
  if (event.data.readAhead) {
    readAhead(event.data.file, event.data.port);
    return;
  }
  if (event.data.warm) {
    compiled = compile().then((module) => warmUp(module).then(() => module, () => module));
    return;
  }
  const came = performance.now();
  fileCame = true;
  (compiled || compile()).then(
    (module) => convertFile(event.data.file, event.data.port, module, came),
    (error) => postMessage({ kind: 'crash', reason: reason(error) }));
};

// Converts file with the core's compiled module; port brings the slices from the reading
// worker, when the page started one. The file came at came (performance.now()).
function convertFile(file, port, module, came) {
  const reader = port ? null : new FileReaderSync();
  const arrived = [];
  let arrival = null; // resolves the pull that waits for the next slice
  if (port) {
    port.onmessage = (message) => {
      arrived.push(message.data);
      if (arrival) arrival();
    };
  }
  const utf8 = new TextDecoder();
  let core = null;
  let at = 0;
  let staged = new Uint8Array(0);
  let stagedAt = 0;
  let rowCount = 0;
  // Where the time goes, for the benchmark: waiting for the file's bytes and copying them in,
  // and the conversion from the end of the reading on.
  let pullTime = 0;
  let rowsFrom = 0;
  // The next slice into staged: false when the browser could not read it (told to the page).
  const nextSlice = () => {
    if (port) {
      const data = arrived.shift();
      port.postMessage(0);
      if (data.reason !== undefined) {
        postMessage({ kind: 'unreadable', reason: data.reason });
        return false;
      }
      staged = new Uint8Array(data.bytes);
    } else {
      try {
        staged = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + sliceSize)));
      } catch (error) {
        postMessage({ kind: 'unreadable', reason: reason(error) });
        return false;
      }
    }
    at += staged.length;
    stagedAt = 0;
    return true;
  };
  // The core asks for as many bytes as its buffer takes; the file is read a slice at a time
  // whatever that is, and the slice handed over in as many pieces as the core asks for. With
  // a reading worker, a pull that finds no slice waiting returns a promise, which the core
  // waits for.
  const pull = (into, capacity) => {
    const started = performance.now();
    if (stagedAt >= staged.length) {
      if (at >= file.size) return 0;
      if (port && arrived.length === 0) {
        return new Promise((resolve) => {
          arrival = () => {
            arrival = null;
            pullTime += performance.now() - started;
            resolve(pull(into, capacity));
          };
        });
      }
      if (!nextSlice()) return pullFailed;
      if (staged.length === 0) return 0;
    }
    const n = Math.min(capacity, staged.length - stagedAt);
    core.HEAPU8.set(staged.subarray(stagedAt, stagedAt + n), into);
    stagedAt += n;
    pullTime += performance.now() - started;
    return n;
  };
  const page = {
    pull,
    progress(phase, done) {
      postMessage({ kind: 'progress', phase, done });
    },
    rowCount(rows) {
      rowCount = rows;
      rowsFrom = performance.now();
    },
    rows(heap, from, size) {
      // A copy of the block, handed over: the page makes it a Blob, which the browser keeps.
      const bytes = heap.slice(from, from + size).buffer;
      postMessage({ kind: 'rows', bytes }, [bytes]);
    },
    tableRow(fields) {
      postMessage({ kind: 'row', fields: utf8.decode(fields).split('\0').slice(0, 4) });
    },
    message(kind, text) {
      postMessage({ kind: kind === 0 ? 'warning' : 'failure', text: utf8.decode(text) });
    },
  };
  // With a reading worker, the core's pull is a promise's import and the conversion a
  // promise's export: the core stops at a pull that waits, and this worker takes the next
  // slice's message meanwhile.
  const instantiateWasm = (imports, ready) => {
    if (port) imports.env.webPull = new WebAssembly.Suspending(imports.env.webPull);
    WebAssembly.instantiate(module, imports).then(
      (instance) => ready(instance, module),
      (error) => postMessage({ kind: 'crash', reason: reason(error) }));
    return {};
  };
  TbxCore({ instantiateWasm, page, print() {}, printErr() {} })
    .then((made) => {
      core = made;
      const name = new TextEncoder().encode(file.name + '\0');
      const namePointer = core._malloc(name.length);
      core.HEAPU8.set(name, namePointer >>> 0);
      const started = performance.now();
      const convert = port ? WebAssembly.promising(core.asm.webConvert) : core._webConvert;
      return Promise.resolve(convert(file.size, namePointer)).then((status) => {
        const ended = performance.now();
        // ready: the time from the file's coming to the core's start, the compilation and the
        // warm-up it waited for.
        const timing = { ready: started - came, pull: pullTime, convert: ended - started,
                         rows: rowsFrom ? ended - rowsFrom : 0 };
        // The WebAssembly memory only grows: its size now is the most the conversion held.
        postMessage({ kind: 'done', status, rows: status <= 1 ? rowCount : 0,
                      memory: core.HEAPU8.length, timing });
      });
    })
    .catch((error) => {
      postMessage({ kind: 'crash', reason: reason(error) });
    });
}
