// The conversion of one file, in a worker of its own: the page posts the chosen File; the core
// asks for the file's bytes as it reads (webPull), and the worker reads them slice by slice
// (Blob.slice, FileReaderSync), never the whole file at once. Back to the page go the progress,
// the messages, the first rows, and at the end out.txt as a Blob. The page ends the worker after
// one file, which gives all its memory back.
//
// Before this script the page's build puts the core (TbxCore, made by Emscripten) and its
// WebAssembly, as base64 in coreWasm.
'use strict';

// Bytes read from the file at once: each read costs a round trip to the browser's process,
// so larger slices read faster (Chromium here: 4 MiB 130 MB/s, 16 MiB 170 MB/s).
const sliceSize = 16 << 20;
// What webPull returns when the browser could not read the file: ~0 as 32 bits.
const pullFailed = -1;

function wasmBytes() {
  const text = atob(coreWasm);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

self.onmessage = (event) => {
  const file = event.data.file;
  const reader = new FileReaderSync();
  const utf8 = new TextDecoder();
  let at = 0;
  let staged = new Uint8Array(0);
  let stagedAt = 0;
  let rowCount = 0;
  // Where the time goes, for the benchmark: reading the file, and the conversion from the
  // first row on.
  let pullTime = 0;
  let rowsFrom = 0;
  const parts = [];
  const page = {
    // The core asks for as many bytes as its buffer takes; the file is read a slice at a time
    // whatever that is, and the slice handed over in as many pieces as the core asks for.
    pull(heap, into, capacity) {
      const started = performance.now();
      if (stagedAt >= staged.length) {
        if (at >= file.size) return 0;
        try {
          staged = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + sliceSize)));
        } catch (error) {
          postMessage({ kind: 'unreadable', reason: String(error && error.message || error) });
          return pullFailed;
        }
        at += staged.length;
        stagedAt = 0;
        if (staged.length === 0) return 0;
      }
      const n = Math.min(capacity, staged.length - stagedAt);
      heap.set(staged.subarray(stagedAt, stagedAt + n), into);
      stagedAt += n;
      pullTime += performance.now() - started;
      return n;
    },
    progress(phase, done) {
      postMessage({ kind: 'progress', phase, done });
    },
    rowCount(rows) {
      rowCount = rows;
      rowsFrom = performance.now();
    },
    rows(heap, at, size) {
      // Each block goes into a Blob of its own at once, which copies it: the browser keeps it,
      // not this heap.
      parts.push(new Blob([heap.subarray(at, at + size)]));
    },
    tableRow(fields) {
      postMessage({ kind: 'row', fields: utf8.decode(fields).split('\0').slice(0, 4) });
    },
    message(kind, text) {
      postMessage({ kind: kind === 0 ? 'warning' : 'failure', text: utf8.decode(text) });
    },
  };
  TbxCore({ wasmBinary: wasmBytes(), page, print() {}, printErr() {} })
    .then((core) => {
      const name = new TextEncoder().encode(file.name + '\0');
      const namePointer = core._malloc(name.length);
      core.HEAPU8.set(name, namePointer >>> 0);
      const started = performance.now();
      const status = core._webConvert(file.size, namePointer);
      const glossary = status <= 1 ? new Blob(parts, { type: 'text/plain;charset=utf-8' }) : null;
      const ended = performance.now();
      const timing = { pull: pullTime, convert: ended - started,
                       rows: rowsFrom ? ended - rowsFrom : 0 };
      // The WebAssembly memory only grows: its size now is the most the conversion held.
      postMessage({ kind: 'done', status, rows: status <= 1 ? rowCount : 0, glossary,
                    memory: core.HEAPU8.length, timing });
    })
    .catch((error) => {
      postMessage({ kind: 'crash', reason: String(error && error.message || error) });
    });
};
