// The page: a term base chosen or dropped goes to a converting worker of its own (converter.js,
// run from the page's own text made into a Blob, so that it runs from disk too), with a reading
// worker (reader.js) beside it where WebAssembly can wait for a promise; the page shows the
// progress, then the result: the messages, out.txt to save, and every row in a table that
// draws only the rows in view, with a search that narrows them. The page keeps an instance of
// the core too, for its words: every sentence it shows comes from the core.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const fileInput = $('file');
  const drop = $('drop');
  const work = $('work');
  const progress = $('progress');
  const progressLabel = $('progress-label');
  const progressText = $('progress-text');
  const resultHeading = $('result-heading');
  const status = $('status');
  const messages = $('messages');
  const advice = $('advice');
  const saveLine = $('save-line');
  const save = $('save');
  const saveNote = $('save-note');
  const choices = $('choices');
  const tigChoice = $('tig-choice');
  const termsInTig = $('terms-in-tig');
  const languageChoice = $('language-choice');
  const sourceLanguage = $('source-language');
  const targetLanguage = $('target-language');
  const rowsView = $('rows-view');
  const search = $('search');
  const shown = $('shown');
  const grid = $('grid');
  const body = $('body');
  const rowWindow = $('window');
  const rowDetail = $('row-detail');
  const columnLanguages = [$('source-column'), $('target-column')];

  // With #timing in its address the page asks the converting worker where the time went, and
  // shows it in the status's data-timing (bench/web_page.py).
  const timing = location.hash === '#timing';
  const utf8 = new TextDecoder();
  const utf8Encoder = new TextEncoder();

  // The core: compiled once here from the page's base64, instantiated here for the words, and
  // handed compiled to each converting worker.
  const coreSource = $('core-source').textContent;
  const converterUrl = URL.createObjectURL(new Blob(
    [coreSource, '\n', $('converter-source').textContent], { type: 'text/javascript' }));
  const readerUrl = URL.createObjectURL(
    new Blob([$('reader-source').textContent], { type: 'text/javascript' }));

  // The core's WebAssembly, which the page holds gzipped as base64.
  function wasmBytes() {
    const text = atob($('core-wasm').textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(unpacked).arrayBuffer();
  }

  let words = null;
  let wordsText = '';
  // A text of the core's: name is one of glue.cpp's webSay... functions, args numbers or
  // strings.
  function say(name, ...args) {
    const held = [];
    const values = args.map((arg) => {
      if (typeof arg !== 'string') return arg;
      const bytes = utf8Encoder.encode(arg + '\0');
      const pointer = words._malloc(bytes.length) >>> 0;
      words.HEAPU8.set(bytes, pointer);
      held.push(pointer);
      return pointer;
    });
    words['_' + name](...values);
    for (const pointer of held) words._free(pointer);
    return wordsText;
  }

  const noPage = () => 0;
  const started = wasmBytes().then((bytes) => WebAssembly.compile(bytes)).then((module) => {
    const instantiateWasm = (imports, ready) => {
      WebAssembly.instantiate(module, imports).then((instance) => ready(instance, module));
      return {};
    };
    const page = {
      pull: noPage, pullReason: noPage, progress: noPage, rows: noPage, rowEnds: noPage,
      facts: noPage, message: noPage, done: noPage,
      text(bytes) {
        wordsText = utf8.decode(bytes);
      },
    };
    return TbxCore({ instantiateWasm, page, print() {}, printErr() {} }).then((core) => {
      words = core;
      return module;
    });
  });
  started.catch(() => {
    $('no-core').hidden = false;
    $('choose').hidden = true;
  });

  // The workers for the next file, started ahead: the converting one warms up the core while
  // the file is being chosen (converter.js); the reading one is ready to read.
  let spare = null;
  let spareReading = null;
  let module = null;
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
  started.then((compiled) => {
    module = compiled;
    startSpare();
  }, () => {});

  // The glossary shown: out.txt's bytes, where each row ends, and the rows the search leaves.
  const view = {
    bytes: new Uint8Array(0),
    ends: new Float64Array(0),
    rows: 0,
    // The rows shown, in order, while a search narrows them: null shows all.
    matches: null,
    matchCount: 0,
    counting: false,
    query: '',
    active: 0,
    rowHeight: 0,
    pool: [],
  };

  function shownRows() {
    return view.matches ? view.matchCount : view.rows;
  }

  function rowAt(index) {
    return view.matches ? view.matches[index] : index;
  }

  // The fields of row: out.txt's four fields, a field's own tabs left in the last.
  function rowFields(row) {
    const from = row === 0 ? 0 : view.ends[row - 1];
    const text = utf8.decode(view.bytes.subarray(from, view.ends[row] - 1));
    const fields = text.split('\t');
    if (fields.length > 4) fields.splice(3, fields.length - 3, fields.slice(3).join('\t'));
    while (fields.length < 4) fields.push('');
    return fields;
  }

  // The table's rows: a few more elements than fit in view, filled with the rows scrolled to.
  // The body is as high as all rows would be (up to what a browser lays out, beyond which a
  // pixel of scrolling stands for more than a pixel of rows).
  const highest = 8e6;

  function bodyHeight() {
    return Math.min(shownRows() * view.rowHeight, highest);
  }

  function layout() {
    if (!view.rowHeight) {
      const probe = makeRow();
      rowWindow.append(probe);
      view.rowHeight = probe.getBoundingClientRect().height || 32;
      probe.remove();
    }
    body.style.height = bodyHeight() + 'px';
    const needed = Math.ceil(grid.clientHeight / view.rowHeight) + 2;
    while (view.pool.length < needed) {
      const row = makeRow();
      row.id = 'row-' + view.pool.length;
      view.pool.push(row);
      rowWindow.append(row);
    }
    draw();
  }

  function makeRow() {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('role', 'row');
    for (let i = 0; i < 4; ++i) {
      const cell = document.createElement('div');
      cell.className = 'cell';
      cell.setAttribute('role', 'gridcell');
      row.append(cell);
    }
    return row;
  }

  // The scrolled part of the body, and where in all rows' height it stands.
  function scrollGeometry() {
    const head = grid.firstElementChild.offsetHeight;
    const inView = Math.max(grid.clientHeight - head, view.rowHeight);
    const scrollMost = Math.max(bodyHeight() - inView, 0);
    const rowsMost = Math.max(shownRows() * view.rowHeight - inView, 0);
    return { inView, scrollMost, rowsMost };
  }

  function draw() {
    const { scrollMost, rowsMost } = scrollGeometry();
    const scrolled = Math.min(grid.scrollTop, scrollMost);
    const top = scrollMost > 0 ? scrolled * rowsMost / scrollMost : 0;
    const first = Math.floor(top / view.rowHeight);
    rowWindow.style.transform = 'translateY(' + (scrolled - (top - first * view.rowHeight)) + 'px)';
    const count = shownRows();
    let activeId = '';
    view.pool.forEach((element, i) => {
      const index = first + i;
      if (index >= count) {
        element.hidden = true;
        return;
      }
      element.hidden = false;
      const row = rowAt(index);
      // Rows counted as shown, the heading's the first.
      element.setAttribute('aria-rowindex', String(index + 2));
      element.classList.toggle('active', index === view.active);
      if (index === view.active) activeId = element.id;
      const fields = rowFields(row);
      for (let c = 0; c < 4; ++c) {
        element.children[c].textContent = fields[c];
        element.children[c].title = fields[c];
      }
    });
    if (activeId) grid.setAttribute('aria-activedescendant', activeId);
    else grid.removeAttribute('aria-activedescendant');
  }

  let drawing = false;
  grid.addEventListener('scroll', () => {
    if (drawing) return;
    drawing = true;
    requestAnimationFrame(() => {
      drawing = false;
      draw();
    });
  });
  window.addEventListener('resize', () => {
    if (!rowsView.hidden) layout();
  });

  // Brings the row at index into view, and makes it the active one.
  function goTo(index) {
    const count = shownRows();
    if (count === 0) return;
    view.active = Math.max(0, Math.min(index, count - 1));
    const { inView, scrollMost, rowsMost } = scrollGeometry();
    const top = scrollMost > 0 ? grid.scrollTop * rowsMost / scrollMost : 0;
    const rowTop = view.active * view.rowHeight;
    let wanted = top;
    if (rowTop < top) wanted = rowTop;
    else if (rowTop + view.rowHeight > top + inView) wanted = rowTop + view.rowHeight - inView;
    if (wanted !== top) grid.scrollTop = rowsMost > 0 ? wanted * scrollMost / rowsMost : 0;
    draw();
    const fields = rowFields(rowAt(view.active));
    rowDetail.textContent = fields.filter((field) => field !== '').join(' · ');
  }

  grid.addEventListener('keydown', (event) => {
    const page = Math.max(Math.floor(scrollGeometry().inView / view.rowHeight) - 1, 1);
    const moves = {
      ArrowDown: view.active + 1, ArrowUp: view.active - 1,
      PageDown: view.active + page, PageUp: view.active - page,
      Home: 0, End: shownRows() - 1,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    goTo(moves[event.key]);
  });
  grid.addEventListener('focus', () => goTo(view.active));
  rowWindow.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (!row) return;
    const index = view.pool.indexOf(row);
    const { scrollMost, rowsMost } = scrollGeometry();
    const top = scrollMost > 0 ? Math.min(grid.scrollTop, scrollMost) * rowsMost / scrollMost : 0;
    goTo(Math.floor(top / view.rowHeight) + index);
  });

  function caption() {
    shown.textContent = say('webSayRowsShown', shownRows(), view.rows, view.query,
                            view.counting ? 1 : 0);
    grid.setAttribute('aria-rowcount', String(shownRows() + 1));
  }

  function showRows() {
    rowsView.hidden = false;
    caption();
    view.active = Math.min(view.active, Math.max(shownRows() - 1, 0));
    layout();
  }

  // The search: a row is shown when any of its fields holds the text, whatever the case. Rows
  // are compared as bytes folded to lower case where a letter's lower case takes as many bytes
  // in UTF-8 (every letter of the alphabets with cases but a handful), a string of one
  // character per byte, a part of the rows at a time, which String.indexOf searches at the
  // browser's own speed; the text searched for is folded the same way.
  let fold = null;
  function foldTable() {
    if (fold) return fold;
    fold = new Uint16Array(0x10000);
    for (let c = 0; c < 0x10000; ++c) {
      fold[c] = c;
      if (c >= 0xd800 && c < 0xe000) continue;
      const lower = String.fromCharCode(c).toLowerCase();
      const l = lower.charCodeAt(0);
      const size = (x) => (x < 0x80 ? 1 : x < 0x800 ? 2 : 3);
      if (lower.length === 1 && size(l) === size(c)) fold[c] = l;
    }
    return fold;
  }

  function folded(bytes) {
    const table = foldTable();
    const out = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b < 0x80) {
        out[i] = b >= 0x41 && b <= 0x5a ? b + 32 : b;
      } else if (b >= 0xc0 && b < 0xe0 && i + 1 < bytes.length) {
        const c = table[((b & 0x1f) << 6) | (bytes[i + 1] & 0x3f)];
        out[i] = 0xc0 | (c >> 6);
        out[++i] = 0x80 | (c & 0x3f);
      } else if (b >= 0xe0 && b < 0xf0 && i + 2 < bytes.length) {
        const c = table[((b & 0x0f) << 12) | ((bytes[i + 1] & 0x3f) << 6) | (bytes[i + 2] & 0x3f)];
        out[i] = 0xe0 | (c >> 12);
        out[++i] = 0x80 | ((c >> 6) & 0x3f);
        out[++i] = 0x80 | (c & 0x3f);
      } else {
        out[i] = b;
      }
    }
    return out;
  }

  // A byte a character: windows-1252 as browsers decode it maps each byte to one character.
  const byteText = new TextDecoder('windows-1252');
  // The rows in parts of about partBytes, each part's rows whole: { firstRow, endRow, text }.
  const partBytes = 4 << 20;
  let parts = [];

  function partOf(k) {
    const part = parts[k];
    if (!part.text) {
      const from = part.firstRow === 0 ? 0 : view.ends[part.firstRow - 1];
      part.from = from;
      part.text = byteText.decode(folded(view.bytes.subarray(from, view.ends[part.endRow - 1])));
    }
    return part;
  }

  function cutParts() {
    parts = [];
    let row = 0;
    while (row < view.rows) {
      const from = row === 0 ? 0 : view.ends[row - 1];
      let end = row + 1;
      // The first row past from + partBytes, by halving.
      let low = row + 1;
      let high = view.rows;
      while (low < high) {
        const mid = (low + high) >>> 1;
        if (view.ends[mid - 1] - from < partBytes) low = mid + 1;
        else high = mid;
      }
      end = Math.max(low, row + 1);
      parts.push({ firstRow: row, endRow: end, text: null, from: 0 });
      row = end;
    }
  }

  // The row of part whose bytes hold offset (from the part's start).
  function rowHolding(part, offset) {
    let low = part.firstRow;
    let high = part.endRow - 1;
    const at = part.from + offset;
    while (low < high) {
      const mid = (low + high) >>> 1;
      if (view.ends[mid] <= at) low = mid + 1;
      else high = mid;
    }
    return low;
  }

  let searchRun = 0;
  function startSearch() {
    const query = search.value;
    const run = ++searchRun;
    view.query = query;
    view.active = 0;
    grid.scrollTop = 0;
    if (query === '') {
      view.matches = null;
      view.counting = false;
      showRows();
      return;
    }
    const needle = byteText.decode(folded(utf8Encoder.encode(query)));
    view.matches = new Uint32Array(1024);
    view.matchCount = 0;
    view.counting = true;
    let k = 0;
    let firstShown = false;
    const step = () => {
      if (run !== searchRun) return;
      const until = performance.now() + 12;
      while (k < parts.length && performance.now() < until) {
        const part = partOf(k++);
        let at = part.text.indexOf(needle);
        while (at >= 0) {
          const row = rowHolding(part, at);
          if (view.matchCount === view.matches.length) {
            const more = new Uint32Array(view.matches.length * 2);
            more.set(view.matches);
            view.matches = more;
          }
          view.matches[view.matchCount++] = row;
          at = part.text.indexOf(needle, view.ends[row] - part.from);
        }
      }
      view.counting = k < parts.length;
      // The first rows found show at once; the count goes on.
      if (!firstShown || !view.counting) {
        if (!firstShown) shown.dataset.first = (performance.now() - typedAt).toFixed(0);
        if (!view.counting) shown.dataset.whole = (performance.now() - typedAt).toFixed(0);
        firstShown = true;
        showRows();
      } else {
        caption();
        body.style.height = bodyHeight() + 'px';
        draw();
      }
      if (view.counting) setTimeout(step, 0);
    };
    step();
  }

  let searchTimer = 0;
  // When the search box was last typed in: the time to the first rows found and to the whole
  // count go to the caption's data-first and data-whole (milliseconds), for the benchmark.
  let typedAt = 0;
  search.addEventListener('input', () => {
    typedAt = performance.now();
    delete shown.dataset.first;
    delete shown.dataset.whole;
    clearTimeout(searchTimer);
    searchTimer = setTimeout(startSearch, 60);
  });

  // Folds the rows for the search while the page is idle, a part at a time.
  function foldAhead(rows) {
    let k = 0;
    const step = () => {
      if (rows !== view.rows || k >= parts.length) return;
      partOf(k++);
      setTimeout(step, 0);
    };
    setTimeout(step, 0);
  }

  let worker = null;
  let glossaryUrl = null;
  // Conversions finished, for the page's tests (data-runs).
  let runs = 0;
  // The file whose result is shown (or under way), and the choices it was converted with.
  let current = null;

  function clearResult() {
    resultHeading.hidden = true;
    status.textContent = '';
    delete status.dataset.state;
    messages.replaceChildren();
    messages.hidden = true;
    advice.hidden = true;
    saveLine.hidden = true;
    rowsView.hidden = true;
    view.bytes = new Uint8Array(0);
    view.ends = new Float64Array(0);
    view.rows = 0;
    view.matches = null;
    parts = [];
    ++searchRun;
    if (glossaryUrl) URL.revokeObjectURL(glossaryUrl);
    glossaryUrl = null;
    save.setAttribute('href', '#');
  }

  function showMessage(kind, text) {
    const item = document.createElement('li');
    item.className = kind;
    const label = document.createElement('span');
    label.className = 'kind';
    label.textContent = kind;
    const message = document.createElement('span');
    message.className = 'text';
    message.textContent = text;
    item.append(label, message);
    messages.append(item);
    messages.hidden = false;
  }

  function showProgress(file, done) {
    progressLabel.textContent = say('webSayReading', file.name);
    progress.max = Math.max(file.size, 1);
    progress.value = Math.min(done, file.size);
    progressText.textContent = say('webSayProgress', Math.min(done, file.size), file.size);
  }

  // array when it has room for needed elements, else a larger one of its kind holding its
  // first used elements.
  function withRoom(array, used, needed) {
    if (needed <= array.length) return array;
    const larger = new array.constructor(Math.max(needed, array.length * 2));
    larger.set(array.subarray(0, used));
    return larger;
  }

  // The choices the page offers, where the facts show they matter.
  function showChoices(facts) {
    tigChoice.hidden = !(facts.termsInTig || termsInTig.checked);
    const languages = facts.languages;
    const chosen = sourceLanguage.value !== '' || targetLanguage.value !== '';
    const mixed = facts.columns.some((language) => language === '') && languages.length > 1;
    languageChoice.hidden = !(languages.length > 2 || mixed || chosen);
    if (!languageChoice.hidden) {
      for (const select of [sourceLanguage, targetLanguage]) {
        const value = select.value;
        while (select.options.length > 1) select.remove(1);
        for (const language of languages) select.add(new Option(language, language));
        select.value = languages.includes(value) ? value : '';
      }
    }
    choices.hidden = tigChoice.hidden && languageChoice.hidden;
    facts.columns.forEach((language, i) => {
      columnLanguages[i].textContent = language;
      columnLanguages[i].hidden = language === '';
    });
  }

  function finish(file, result, startedAt) {
    work.hidden = true;
    resultHeading.hidden = false;
    const seconds = (performance.now() - startedAt) / 1000;
    const shownMessages = result.messages;
    const warnings = shownMessages.length;
    if (result.keepsRows) {
      glossaryUrl = URL.createObjectURL(result.glossary);
      const name = say('webSayFileName', file.name, result.status);
      save.href = glossaryUrl;
      save.download = name;
      save.textContent = say('webSaySaveLabel', name);
      saveNote.textContent = say('webSaySaveNote', result.status, result.rows,
                                 result.glossary.size);
      saveLine.hidden = false;
      advice.hidden = result.messages.every(([kind]) => kind !== say('webSayFailureKind'));
      view.bytes = result.bytes;
      view.ends = result.ends;
      view.rows = Math.min(result.rows, result.ends.length);
      view.active = 0;
      cutParts();
      if (search.value !== '') startSearch();
      else showRows();
      foldAhead(view.rows);
      if (result.facts) showChoices(result.facts);
      if (result.timing) result.timing.shown = performance.now() - startedAt;
    }
    status.textContent = say('webSaySummary', result.status, file.name, result.rows, warnings);
    for (const [kind, text] of shownMessages) showMessage(kind, text);
    status.dataset.seconds = seconds.toFixed(3);
    if (result.memory) status.dataset.memory = result.memory;
    if (result.timing) status.dataset.timing = JSON.stringify(result.timing);
    status.dataset.state = result.status;
    status.dataset.runs = String(++runs);
    resultHeading.scrollIntoView({ block: 'start' });
  }

  function choice() {
    return {
      termsInTig: termsInTig.checked,
      sourceLanguage: sourceLanguage.value,
      targetLanguage: targetLanguage.value,
    };
  }

  function convert(file) {
    started.then(() => convertNow(file), () => {});
  }

  function convertNow(file) {
    if (worker) worker.terminate();
    current = file;
    clearResult();
    work.hidden = false;
    showProgress(file, 0);
    const startedAt = performance.now();
    const converter = spare || new Worker(converterUrl);
    if (!spare) converter.postMessage({ module });
    worker = converter;
    spare = null;
    // Where WebAssembly can wait for a promise, a reading worker reads the file's slices ahead
    // while the converting one converts; it ends with it.
    let reading = null;
    if (typeof WebAssembly.Suspending === 'function' &&
        typeof WebAssembly.promising === 'function') {
      reading = spareReading || new Worker(readerUrl);
    } else if (spareReading) {
      spareReading.terminate();
    }
    spareReading = null;
    const end = () => {
      converter.terminate();
      if (reading) reading.terminate();
      if (worker === converter) worker = null;
      if (!spare) startSpare();
    };
    // out.txt's blocks as they come: each a Blob at once, which the browser holds, and copied
    // into one array for the table and the search, made about as large as out.txt is likely
    // to be and grown when it is not; both overlap the conversion of the rest.
    const blobs = [];
    let bytes = new Uint8Array(Math.max(1 << 20, Math.ceil(file.size / 4)));
    let size = 0;
    let ends = new Float64Array(1 << 14);
    let endCount = 0;
    const result = { messages: [], facts: null };
    const stopped = (reason) => {
      result.messages.push([say('webSayFailureKind'), say('webSayStopped', file.name, reason)]);
      result.status = say('webSayFailedStatus');
      result.keepsRows = false;
      result.rows = 0;
      finish(file, result, startedAt);
      end();
    };
    converter.onmessage = (event) => {
      if (worker !== converter) return;
      const data = event.data;
      switch (data.kind) {
        case 'rows': {
          const block = new Uint8Array(data.bytes);
          blobs.push(new Blob([block]));
          bytes = withRoom(bytes, size, size + block.length);
          bytes.set(block, size);
          size += block.length;
          break;
        }
        case 'ends':
          ends = withRoom(ends, endCount, endCount + data.ends.length);
          ends.set(data.ends, endCount);
          endCount += data.ends.length;
          break;
        case 'progress':
          showProgress(file, data.done);
          break;
        case 'facts':
          result.facts = data;
          break;
        case 'message':
          result.messages.push([data.messageKind, data.text]);
          break;
        case 'crash':
          stopped(data.reason);
          break;
        case 'done':
          Object.assign(result, data);
          // Where the page's own time went, after the conversion: from choosing the file to
          // the end's coming, and to the glossary and the rows being ready.
          if (result.timing) result.timing.came = performance.now() - startedAt;
          if (data.keepsRows) {
            result.bytes = bytes.subarray(0, size);
            result.ends = ends.subarray(0, endCount);
            result.glossary = new Blob(blobs, { type: 'text/plain;charset=utf-8' });
            if (result.timing) result.timing.kept = performance.now() - startedAt;
          }
          blobs.length = 0;
          finish(file, result, startedAt);
          end();
          break;
      }
    };
    converter.onerror = (event) => {
      event.preventDefault();
      if (worker === converter) stopped(event.message);
    };
    // The conversion waits for the reading worker's slices: its fault ends the conversion.
    if (reading) reading.onerror = converter.onerror;
    const message = { file, choice: choice(), timing };
    if (reading) {
      const channel = new MessageChannel();
      reading.postMessage({ file, port: channel.port1 }, [channel.port1]);
      message.port = channel.port2;
      converter.postMessage(message, [channel.port2]);
    } else {
      converter.postMessage(message);
    }
  }

  // A new file starts with the choices off: its languages are its own.
  function chooseFile(file) {
    termsInTig.checked = false;
    sourceLanguage.value = '';
    targetLanguage.value = '';
    choices.hidden = true;
    convert(file);
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) chooseFile(fileInput.files[0]);
  });

  // A choice changed: the file shown is converted again with it.
  for (const control of [termsInTig, sourceLanguage, targetLanguage]) {
    control.addEventListener('change', () => {
      if (current) convert(current);
    });
  }

  // A file dropped anywhere else would make the browser leave the page to show it.
  for (const type of ['dragover', 'drop']) {
    window.addEventListener(type, (event) => event.preventDefault());
  }
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const files = event.dataTransfer.files;
    if (!files.length) return;
    // The file box shows the file whose result is shown.
    try {
      fileInput.files = files;
    } catch (error) {
      // A browser that does not take a dropped file into the box converts it all the same.
    }
    chooseFile(files[0]);
  });
})();
