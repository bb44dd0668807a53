// The core for the page's words: its WebAssembly, which the page holds gzipped as base64,
// compiled once here (the converting workers are handed the compiled module), and an
// instance of it here that writes every sentence the page shows.
const words = (() => {
  const utf8Encoder = new TextEncoder();

  function wasmBytes() {
    const text = atob($('core-wasm').textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(unpacked).arrayBuffer();
  }

  let core = null;
  let said = '';
  // The names of the core's numbers for statuses, message kinds, the terms a row may take and
  // warnings' topics
  // (webSayNames).
  const names = { statuses: [], messageKinds: [], termChoices: [], messageTopics: [] };
  // The result the core tells this instance (tell), as the converting worker tells one.
  let told = null;
  // A text of the core's: name is one of glue.cpp's webSay... functions, args numbers or
  // strings.
  function say(name, ...args) {
    const held = [];
    const values = args.map((arg) => {
      if (typeof arg !== 'string') return arg;
      const bytes = utf8Encoder.encode(arg + '\0');
      const pointer = core._malloc(bytes.length) >>> 0;
      core.HEAPU8.set(bytes, pointer);
      held.push(pointer);
      return pointer;
    });
    core['_' + name](...values);
    for (const pointer of held) core._free(pointer);
    return said;
  }

  // What the core tells of a conversion that it ends itself (name, one of glue.cpp's functions
  // that end one), added to result as outcome adds what the converting worker posts.
  function tell(result, name, ...args) {
    told = result;
    say(name, ...args);
    told = null;
  }

  // The handlers the core calls (library.js): this instance converts nothing, it only says,
  // and tells the end of a conversion that stopped.
  const unused = () => 0;
  const handlers = {
    pull: unused, pullReason: unused, progress: unused, rows: unused, rowEnds: unused,
    facts: unused,
    message(kind, topic, text) {
      outcome.add(told, { messageKind: kind, messageTopic: topic, text: utf8.decode(text) });
    },
    done(status, keepsRows, rows) {
      Object.assign(told, { status, keepsRows: keepsRows !== 0, rows });
    },
    text(bytes) {
      said = utf8.decode(bytes);
    },
  };

  // The compiled module, once the instance for the words is ready.
  const compiled = wasmBytes().then((bytes) => WebAssembly.compile(bytes)).then((module) => {
    const instantiateWasm = (imports, ready) => {
      WebAssembly.instantiate(module, imports).then((instance) => ready(instance, module));
      return {};
    };
    return TbxCore({ instantiateWasm, page: handlers, print() {}, printErr() {} })
      .then((made) => {
        core = made;
        Object.assign(names, JSON.parse(say('webSayNames')));
        // The page's hints, in the core's words.
        $('advice').textContent = say('webSayRetryAdvice');
        $('choices-note').textContent = say('webSayChoicesNote');
        return module;
      });
  });
  compiled.catch(() => {
    $('no-core').hidden = false;
    $('choose').hidden = true;
  });

  return { say, tell, names, compiled };
})();
