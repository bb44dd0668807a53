// The reading worker: reads the chosen file's slices ahead while the converting worker
// (converter.js) converts the ones before, where the browser lets WebAssembly wait for a
// promise (WebAssembly.Suspending). The page posts { file, port }: the slices go to port in
// order, each as { bytes } (its ArrayBuffer transferred), at most slicesAhead before the
// converting worker tells it (any message) that it took one; { reason } when the browser could
// not read the file. An empty slice ends a file that shrank after it was chosen.
'use strict';

// Bytes read from the file at once: each read costs a round trip to the browser's process,
// so larger slices read faster (Chromium here: 4 MiB 130 MB/s, 16 MiB 170 MB/s); the first
// slices are smaller, so that the conversion starts sooner. The converting worker reads slices
// of these sizes when it reads alone.
const sliceSizes = [1 << 20, 4 << 20, 16 << 20];
// Slices read and posted, not yet taken.
const slicesAhead = 2;

self.onmessage = (event) => {
  const { file, port } = event.data;
  const reader = new FileReaderSync();
  let at = 0;
  let ahead = 0;
  let ended = false;
  let slices = 0;
  const readOn = () => {
    while (!ended && ahead < slicesAhead && at < file.size) {
      let bytes;
      try {
        const size = sliceSizes[Math.min(slices++, sliceSizes.length - 1)];
        bytes = reader.readAsArrayBuffer(file.slice(at, at + size));
      } catch (error) {
        port.postMessage({ reason: String((error && error.message) || error) });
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
};
