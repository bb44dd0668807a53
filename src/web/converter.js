// The converting worker: the conversion of one file, in a worker of its own. The page posts
// the core's compiled module ({ module }), which the worker warms up, then the chosen File with
// the page's choices; the core asks for the file's bytes as it reads (webPull), and gets them
// slice by slice, never the whole file at once: from the reading worker (reader.js) over port
// where the page started one, else read here (FileReaderSync) when the core needs them. Back to
// the page go the progress, the facts, the messages, and out.txt's bytes block by block as the
// core forms them, with where their rows end. The page ends the worker after one file, which
// gives all its memory back.
//
// Before this script the page's build puts the core's JavaScript (TbxCore, made by Emscripten).
'use strict';

// Bytes read from the file at once when this worker reads them itself (reader.js's sizes).
const sliceSizes = [1 << 20, 4 << 20, 16 << 20];
// What webPull returns when the browser could not read the file: ~0 as 32 bits.
const pullFailed = -1;

function reason(error) {
  return String((error && error.message) || error);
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
    pullReason() { return 0; }, progress() {}, rows() {}, rowEnds() {}, facts() {}, message() {},
    done() {}, text() {},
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
    core._webConvert(4 << 20, name, 0, name, name, 0, 0, name);
    core._free(name);
    return new Promise((resolve) => setTimeout(resolve, 0)).then(() => rounds(left - 1));
  };
  if (fileCame) return Promise.resolve();
  return TbxCore({ instantiateWasm, page, print() {}, printErr() {} }).then((made) => {
    core = made;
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

// Converts data.file with the core's compiled module, with data.choice (termsInTig,
// sourceLanguage, targetLanguage, termChoice: 'last', 'first' or 'preferred',
// definitionElsewhere, noteType: a termNote type or '' for any; all off by default, which gives
// the program's rows); data.port brings the slices from the reading worker, when
// the page started one. With data.timing, where the time went goes to the page with the end,
// for the benchmark. The file came at came (performance.now()).
function convertFile(data, module, came) {
  const { file, port, choice } = data;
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
  let failure = '';
  let slices = 0;
  // Where the time goes, for the benchmark: waiting for the file's bytes and copying them in.
  const timing = data.timing ? { pull: 0 } : null;
  // The next slice into staged: false when the browser could not read it (failure tells why).
  const nextSlice = () => {
    if (port) {
      const slice = arrived.shift();
      // The slice before is done with: its buffer goes back to be read into again.
      const used = staged.buffer;
      if (used.byteLength > 0) port.postMessage(used, [used]);
      else port.postMessage(0);
      if (slice.reason !== undefined) {
        failure = slice.reason;
        return false;
      }
      staged = new Uint8Array(slice.bytes, 0, slice.size ?? slice.bytes.byteLength);
    } else {
      try {
        const size = sliceSizes[Math.min(slices++, sliceSizes.length - 1)];
        staged = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + size)));
      } catch (error) {
        failure = reason(error);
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
  const pulled = (into, capacity) => {
    if (stagedAt >= staged.length) {
      if (at >= file.size) return 0;
      if (port && arrived.length === 0) {
        return new Promise((resolve) => {
          arrival = () => {
            arrival = null;
            resolve(pulled(into, capacity));
          };
        });
      }
      if (!nextSlice()) return pullFailed;
      if (staged.length === 0) return 0;
    }
    const n = Math.min(capacity, staged.length - stagedAt);
    core.HEAPU8.set(staged.subarray(stagedAt, stagedAt + n), into);
    stagedAt += n;
    return n;
  };
  const timed = (into, capacity) => {
    const started = performance.now();
    const settle = (n) => {
      timing.pull += performance.now() - started;
      return n;
    };
    const n = pulled(into, capacity);
    return typeof n === 'number' ? settle(n) : n.then(settle);
  };
  const page = {
    pull: timing ? timed : pulled,
    pullReason(into, capacity) {
      const bytes = new TextEncoder().encode(failure).subarray(0, capacity);
      core.HEAPU8.set(bytes, into);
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
    facts(termsInTig, languages, source, target, leftOut, noteTypes) {
      const list = (bytes) => {
        const names = utf8.decode(bytes).split('\0');
        return names.slice(0, names.length - 1);
      };
      // What the rows leave out, where a warning tells of it: the choices that take it.
      postMessage({ kind: 'facts', termsInTig: termsInTig !== 0,
                    languages: list(languages),
                    columns: [utf8.decode(source), utf8.decode(target)],
                    severalTerms: (leftOut & 1) !== 0,
                    definitionElsewhere: (leftOut & 2) !== 0,
                    mixedNotes: (leftOut & 4) !== 0,
                    noteTypes: list(noteTypes) });
    },
    message(kind, text) {
      postMessage({ kind: 'message', messageKind: utf8.decode(kind), text: utf8.decode(text) });
    },
    done(status, keepsRows, rows) {
      this.ended = { status: utf8.decode(status), keepsRows: keepsRows !== 0, rows };
    },
    text() {},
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
      const utf8z = (text) => {
        const bytes = new TextEncoder().encode(text + '\0');
        const pointer = core._malloc(bytes.length) >>> 0;
        core.HEAPU8.set(bytes, pointer);
        return pointer;
      };
      const name = utf8z(file.name);
      const source = utf8z((choice && choice.sourceLanguage) || '');
      const target = utf8z((choice && choice.targetLanguage) || '');
      const term = { first: 1, preferred: 2 }[choice && choice.termChoice] || 0;
      const noteType = utf8z((choice && choice.noteType) || '');
      const started = performance.now();
      const convert = port ? WebAssembly.promising(core.asm.webConvert) : core._webConvert;
      return Promise.resolve(convert(file.size, name, choice && choice.termsInTig ? 1 : 0,
                                     source, target, term,
                                     choice && choice.definitionElsewhere ? 1 : 0,
                                     noteType)).then(() => {
        const ended = { kind: 'done', ...page.ended };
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
