// The reading worker: reads the chosen file's slices ahead while the converting worker
// (converter.js) converts the ones before, where the browser lets WebAssembly wait for a
// promise (WebAssembly.Suspending). The page posts { file, port }: the slices go to port in
// order, each as { bytes, size } (its ArrayBuffer transferred, of which the first size bytes are
// the slice's; bytes alone are all the slice's), at most slicesAhead before the
// converting worker tells it (any message) that it took one; { reason } when the browser could
// not read the file. An empty slice ends a file that shrank after it was chosen. The converting
// worker's message that it took a slice brings back the one before, done with, whose memory the
// next slice is read into.
'use strict';

// Before this script the page's build puts file_slices.js (sliceSize, reason, readSlice).

// Slices read and posted, not yet taken.
const slicesAhead = 2;

// The file's stream read into buffers of our own (a byte stream's "BYOB" reader): the same few
// buffers go round between the two workers, so that the bytes are copied once on their way
// from the browser and no memory is made anew for each slice. Reading a file in slices with
// FileReaderSync makes a new buffer for each and takes several times as long, time the
// conversion beside it loses on a machine with few processors.
function readStream(file, port, stream) {
  let ahead = 0;
  let slices = 0;
  let at = 0;
  let ended = false;
  let busy = false;
  const spare = [];
  const buffer = (size) => {
    const i = spare.findIndex((bytes) => bytes.byteLength === size);
    return i >= 0 ? spare.splice(i, 1)[0] : new ArrayBuffer(size);
  };
  // One slice: its buffer filled up to its size or to the end of the file.
  const slice = async () => {
    const full = sliceSize(slices++);
    const size = Math.min(full, file.size - at);
    let bytes = buffer(full);
    let filled = 0;
    while (filled < size) {
      const { done, value } = await stream.read(new Uint8Array(bytes, filled, size - filled));
      // The buffer comes back with each read, the last one too.
      if (value) bytes = value.buffer;
      if (done) break;
      filled += value.byteLength;
    }
    return { bytes, filled };
  };
  const readOn = async () => {
    if (busy) return;
    busy = true;
    try {
      while (!ended && ahead < slicesAhead && at < file.size) {
        const { bytes, filled } = await slice();
        at += filled;
        ended = filled === 0;
        ++ahead;
        // The buffer goes whole (a view of it cannot be transferred), with the size it holds.
        port.postMessage({ bytes, size: filled }, [bytes]);
      }
    } catch (error) {
      port.postMessage({ reason: reason(error) });
      ended = true;
    }
    busy = false;
  };
  port.onmessage = (event) => {
    --ahead;
    if (event.data instanceof ArrayBuffer && event.data.byteLength > 0) spare.push(event.data);
    readOn();
  };
  readOn();
}

// Each slice read with FileReaderSync: where the file's stream has no reader of that kind.
function readSlices(file, port) {
  const reader = new FileReaderSync();
  let at = 0;
  let ahead = 0;
  let ended = false;
  let slices = 0;
  const readOn = () => {
    while (!ended && ahead < slicesAhead && at < file.size) {
      const slice = readSlice(reader, file, at, slices++);
      if (slice.reason !== undefined) {
        port.postMessage(slice);
        ended = true;
        return;
      }
      const { bytes } = slice;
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

self.onmessage = (event) => {
  const { file, port } = event.data;
  let stream = null;
  try {
    stream = file.stream().getReader({ mode: 'byob' });
  } catch (error) {
    stream = null;
  }
  if (stream) readStream(file, port, stream);
  else readSlices(file, port);
};
