// The reading worker: reads the chosen file's slices ahead while the converting worker
// (converter.js) converts the ones before, where the browser lets WebAssembly wait for a
// promise (WebAssembly.Suspending). The page posts { file, port }: the slices go to port in
// order, each as { bytes } (its ArrayBuffer transferred), at most slicesAhead before the
// converting worker tells it (any message) that it took one; { reason } when the browser could
// not read the file. An empty slice ends a file that shrank after it was chosen.
'use strict';

// Bytes read from the file at once: each read costs a round trip to the browser's process,
// so larger slices read faster (Chromium here: 4 MiB 130 MB/s, 16 MiB 170 MB/s). The
// converting worker reads slices of this size when it reads alone.
const sliceSize = 16 << 20;
// Slices read and posted, not yet taken.
const slicesAhead = 2;

self.onmessage = (event) => {
  const { file, port } = event.data;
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
