// The workers a file is converted by. The converting one runs the core's JavaScript and
// converter.js, the reading one reader.js, each from the page's own text made into a Blob, so
// that they run from disk too. The next file's are started ahead: the converting one warms up
// the core while the file is being chosen, the reading one is ready to read.
const workers = (() => {
  const converterUrl = URL.createObjectURL(new Blob(
    [$('core-source').textContent, '\n', $('converter-source').textContent],
    { type: 'text/javascript' }));
  const readerUrl = URL.createObjectURL(
    new Blob([$('reader-source').textContent], { type: 'text/javascript' }));

  let module = null;
  let spare = null;
  let spareReading = null;

  function startSpare() {
    const worker = new Worker(converterUrl);
    // A worker that failed to start is not used: the file's own worker then tells why.
    worker.onerror = (event) => {
      event.preventDefault();
      if (spare === worker) spare = null;
    };
    worker.postMessage({ module });
    spare = worker;
    if (!spareReading) spareReading = new Worker(readerUrl);
  }
  words.compiled.then((compiled) => {
    module = compiled;
    startSpare();
  }, () => {});

  // The workers for a file, the spare ones where they are ready. Where WebAssembly can wait
  // for a promise, a reading worker reads the file's slices ahead while the converting one
  // converts; elsewhere reading is null and the converting one reads them itself.
  function take() {
    const converter = spare || new Worker(converterUrl);
    if (!spare) converter.postMessage({ module });
    spare = null;
    let reading = null;
    if (typeof WebAssembly.Suspending === 'function' &&
        typeof WebAssembly.promising === 'function') {
      reading = spareReading || new Worker(readerUrl);
    } else if (spareReading) {
      spareReading.terminate();
    }
    spareReading = null;
    return { converter, reading };
  }

  // A file's workers stopped.
  function stop({ converter, reading }) {
    converter.terminate();
    if (reading) reading.terminate();
  }

  // A file's workers stopped at the end of its conversion, and the next file's started where
  // they are not yet.
  function end(taken) {
    stop(taken);
    if (!spare) startSpare();
  }

  return { take, stop, end };
})();
