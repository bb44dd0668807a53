// The page's functions that the core's glue (glue.cpp) calls: each hands over to the worker's
// handlers (worker.js), set as Module.page before the conversion starts. Addresses are read as
// unsigned, since memory may grow past 2 GiB. webPull may return a promise of its count, which
// the worker makes the core wait for (WebAssembly.Suspending).
mergeInto(LibraryManager.library, {
  webPull: function (into, capacity) {
    return Module['page'].pull(into >>> 0, capacity >>> 0);
  },
  webProgress: function (phase, done) {
    Module['page'].progress(phase, done);
  },
  webRowCount: function (rows) {
    Module['page'].rowCount(rows);
  },
  webRows: function (bytes, size) {
    Module['page'].rows(HEAPU8, bytes >>> 0, size >>> 0);
  },
  webTableRow: function (fields, size) {
    fields >>>= 0;
    Module['page'].tableRow(HEAPU8.slice(fields, fields + (size >>> 0)));
  },
  webMessage: function (kind, text, size) {
    text >>>= 0;
    Module['page'].message(kind, HEAPU8.slice(text, text + (size >>> 0)));
  },
});
