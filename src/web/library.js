// The page's functions that the core's glue (glue.cpp) calls: each hands over to the handlers
// of whoever runs this instance of the core (converter.js, page/words.js), set as Module.page
// before the core starts. Addresses are read as unsigned, since memory may grow past 2 GiB. webPull
// may return a promise of its count, which the converting worker makes the core wait for
// (WebAssembly.Suspending).
mergeInto(LibraryManager.library, {
  webPull: function (into, capacity) {
    return Module['page'].pull(into >>> 0, capacity >>> 0);
  },
  webPullReason: function (into, capacity) {
    return Module['page'].pullReason(into >>> 0, capacity >>> 0);
  },
  webProgress: function (done) {
    Module['page'].progress(done);
  },
  webRows: function (bytes, size) {
    Module['page'].rows(HEAPU8, bytes >>> 0, size >>> 0);
  },
  webRowEnds: function (ends, count) {
    ends >>>= 0;
    Module['page'].rowEnds(new Float64Array(HEAPU8.buffer, ends, count >>> 0).slice());
  },
  webFacts: function (termsInTig, languages, size, source, sourceSize, target, targetSize,
                     severalTerms, definitionElsewhere, mixedNotes, noteTypes,
                     noteTypesSize) {
    languages >>>= 0;
    source >>>= 0;
    target >>>= 0;
    noteTypes >>>= 0;
    Module['page'].facts(termsInTig, HEAPU8.slice(languages, languages + (size >>> 0)),
                         HEAPU8.slice(source, source + (sourceSize >>> 0)),
                         HEAPU8.slice(target, target + (targetSize >>> 0)),
                         { severalTerms, definitionElsewhere, mixedNotes },
                         HEAPU8.slice(noteTypes, noteTypes + (noteTypesSize >>> 0)));
  },
  webMessage: function (kind, topic, text, size) {
    text >>>= 0;
    Module['page'].message(kind, topic, HEAPU8.slice(text, text + (size >>> 0)));
  },
  webDone: function (status, keepsRows, rows) {
    Module['page'].done(status, keepsRows, rows);
  },
  webText: function (text, size) {
    text >>>= 0;
    Module['page'].text(HEAPU8.slice(text, text + (size >>> 0)));
  },
});
