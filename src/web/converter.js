// The converting worker: the conversion of one file, in a worker of its own. The page posts
// the core's compiled module ({ module }), which the worker warms up, then the chosen File with
// the page's choices; the core asks for the file's bytes as it reads (webPull), and gets them
// slice by slice, never the whole file at once: from the reading worker (reader.js) over port
// where the page started one, else read here (FileReaderSync) when the core needs them. Back to
// the page go the progress, the facts, the messages, and out.txt's bytes block by block as the
// core forms them, with where their rows end. The page ends the worker after one file, which
// gives all its memory back.
//
// Before this script the page's build puts the core's JavaScript (TbxCore, made by Emscripten)
// and file_slices.js (sliceSize, reason, readSlice).
'use strict';

// The core instantiated from the compiled module, with page for the functions it calls
// (library.js). With suspending, its pull may return a promise, which the core waits for
// (WebAssembly.Suspending).
function startCore(module, page, suspending) {
  const instantiateWasm = (imports, ready) => {
    if (suspending) imports.env.webPull = new WebAssembly.Suspending(imports.env.webPull);
    ready(new WebAssembly.Instance(module, imports), module);
    return {};
  };
  return TbxCore({ instantiateWasm, page, print() {}, printErr() {} });
}

// The core's first megabytes run in code compiled in haste, until the browser has compiled
// the parts that run most again with care, in the background. So that a chosen file meets the
// careful code, the worker has the core convert a made-up term base of warmUpBytes as soon as
// the page starts it (webWarmUp), a round of warmUpRound bytes at a time, and then drops that
// instance of the core: the compiled code stays with the module. A file that comes meanwhile
// waits for the round under way only.
const warmUpBytes = 2 << 20;
const warmUpRound = 512 << 10;
// Set when the file comes: no more warm-up.
let fileCame = false;

function warmUp(module) {
  if (fileCame) return Promise.resolve();
  const quiet = () => 0;
  const page = {
    pull: quiet, pullReason: quiet, progress: quiet, rows: quiet, rowEnds: quiet, facts: quiet,
    message: quiet, done: quiet, text: quiet,
  };
  return startCore(module, page, false).then((core) => {
    // Between rounds the worker takes its messages: the file, when it has come.
    const rounds = (left) => {
      if (fileCame || left === 0) return undefined;
      core._webWarmUp(warmUpRound);
      return new Promise((resolve) => setTimeout(resolve, 0)).then(() => rounds(left - 1));
    };
    return rounds(Math.ceil(warmUpBytes / warmUpRound));
  });
}

// The core's module, compiled by the page and warmed up here.
let compiled = null;

self.onmessage = (event) => {
  const data = event.data;
  if (data.module) {
    compiled = warmUp(data.module).then(() => data.module, () => data.module);
    return;
  }
  const came = performance.now();
  fileCame = true;
  compiled.then(
    (module) => convertFile(data, module, came),
    (error) => postMessage({ kind: 'crash', reason: reason(error) }));
};

// The file's bytes as the core pulls them (webPull): a slice at a time, handed over in as many
// pieces as the core asks for, from the reading worker over port, else read here. A pull that
// finds no slice come from the reading worker returns a promise. Once the core runs, heap gives
// its memory and pullFailed what a failed pull returns; failure then tells why it failed.
function fileSource(file, port) {
  const source = { heap: null, pullFailed: 0, failure: '' };
  const reader = port ? null : new FileReaderSync();
  const arrived = [];
  let arrival = null; // resolves the pull that waits for the next slice
  if (port) {
    port.onmessage = (message) => {
      arrived.push(message.data);
      if (arrival) arrival();
    };
  }
  let at = 0;
  let slices = 0;
  let staged = new Uint8Array(0);
  let stagedAt = 0;
  // The next slice into staged: false when the browser could not read it.
  const nextSlice = () => {
    let slice;
    if (port) {
      slice = arrived.shift();
      // The slice before is done with: its buffer goes back to be read into again.
      const used = staged.buffer;
      if (used.byteLength > 0) port.postMessage(used, [used]);
      else port.postMessage(0);
    } else {
      slice = readSlice(reader, file, at, slices++);
    }
    if (slice.reason !== undefined) {
      source.failure = slice.reason;
      return false;
    }
    staged = new Uint8Array(slice.bytes, 0, slice.size ?? slice.bytes.byteLength);
    at += staged.length;
    stagedAt = 0;
    return true;
  };
  source.pull = (into, capacity) => {
    if (stagedAt >= staged.length) {
      if (at >= file.size) return 0;
      if (port && arrived.length === 0) {
        return new Promise((resolve) => {
          arrival = () => {
            arrival = null;
            resolve(source.pull(into, capacity));
          };
        });
      }
      if (!nextSlice()) return source.pullFailed;
      if (staged.length === 0) return 0;
    }
    const n = Math.min(capacity, staged.length - stagedAt);
    source.heap().set(staged.subarray(stagedAt, stagedAt + n), into);
    stagedAt += n;
    return n;
  };
  return source;
}

// pull, with the time it takes added to timing.pull (a pull that waits: until it is answered).
function timed(pull, timing) {
  return (into, capacity) => {
    const started = performance.now();
    const settle = (n) => {
      timing.pull += performance.now() - started;
      return n;
    };
    const n = pull(into, capacity);
    return typeof n === 'number' ? settle(n) : n.then(settle);
  };
}

// The functions the core calls during the conversion (library.js): what it gives goes to the
// page as it comes, but the end, which is kept in ended.
function conversionPage(source, ended, timing) {
  const utf8 = new TextDecoder();
  const list = (bytes) => {
    const names = utf8.decode(bytes).split('\0');
    return names.slice(0, names.length - 1);
  };
  return {
    pull: timing ? timed(source.pull, timing) : source.pull,
    pullReason(into, capacity) {
      const bytes = new TextEncoder().encode(source.failure).subarray(0, capacity);
      source.heap().set(bytes, into);
      return bytes.length;
    },
    progress(done) {
      postMessage({ kind: 'progress', done });
    },
    rows(heap, from, size) {
      // A copy of the block, handed over: the page keeps it for the table and the glossary.
      const bytes = heap.slice(from, from + size).buffer;
      postMessage({ kind: 'rows', bytes }, [bytes]);
    },
    rowEnds(ends) {
      postMessage({ kind: 'ends', ends }, [ends.buffer]);
    },
    facts(termsInTig, languages, sourceColumn, targetColumn, leftOut, noteTypes) {
      // What the rows leave out, where a warning tells of it: the choices that take it.
      postMessage({ kind: 'facts', termsInTig: termsInTig !== 0,
                    languages: list(languages),
                    columns: [utf8.decode(sourceColumn), utf8.decode(targetColumn)],
                    severalTerms: leftOut.severalTerms !== 0,
                    definitionElsewhere: leftOut.definitionElsewhere !== 0,
                    mixedNotes: leftOut.mixedNotes !== 0,
                    noteTypes: list(noteTypes) });
    },
    message(kind, topic, text) {
      postMessage({ kind: 'message', messageKind: kind, messageTopic: topic,
                    text: utf8.decode(text) });
    },
    done(status, keepsRows, rows) {
      Object.assign(ended, { status, keepsRows: keepsRows !== 0, rows });
    },
    text() {},
  };
}

// Converts data.file with the core's compiled module, with data.choice (termsInTig,
// sourceLanguage, targetLanguage, termChoice: the core's number of the term taken,
// definitionElsewhere, noteType: a termNote type or '' for any; all off by default, which gives
// the program's rows); data.port brings the slices from the reading worker, when the page
// started one. With data.timing, where the time went goes to the page with the end, for the
// benchmark. The file came at came (performance.now()).
function convertFile(data, module, came) {
  const { file, port } = data;
  const choice = data.choice || {};
  const source = fileSource(file, port);
  // Where the time goes, for the benchmark: waiting for the file's bytes and copying them in.
  const timing = data.timing ? { pull: 0 } : null;
  const ended = { kind: 'done' };
  startCore(module, conversionPage(source, ended, timing), Boolean(port))
    .then((core) => {
      source.heap = () => core.HEAPU8;
      source.pullFailed = core._webPullFailed();
      const utf8z = (text) => {
        const bytes = new TextEncoder().encode((text || '') + '\0');
        const pointer = core._malloc(bytes.length) >>> 0;
        core.HEAPU8.set(bytes, pointer);
        return pointer;
      };
      const started = performance.now();
      // With a reading worker the conversion is a promise's export: the core stops at a pull
      // that waits, and this worker takes the next slice's message meanwhile.
      const convert = port ? WebAssembly.promising(core.asm.webConvert) : core._webConvert;
      const converted = convert(file.size, utf8z(file.name), choice.termsInTig ? 1 : 0,
                                utf8z(choice.sourceLanguage), utf8z(choice.targetLanguage),
                                choice.termChoice || 0,
                                choice.definitionElsewhere ? 1 : 0, utf8z(choice.noteType));
      return Promise.resolve(converted).then(() => {
        if (timing) {
          // ready: from the file's coming to the core's start, the warm-up it waited for.
          Object.assign(timing, { ready: started - came, convert: performance.now() - started });
          ended.timing = timing;
          // The WebAssembly memory only grows: its size now is the most the conversion held.
          ended.memory = core.HEAPU8.length;
        }
        postMessage(ended);
      });
    })
    .catch((error) => {
      postMessage({ kind: 'crash', reason: reason(error) });
    });
}
