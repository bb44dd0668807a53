// The page: a term base chosen or dropped goes to a converting worker of its own (converter.js,
// run from the page's own text made into a Blob, so that it runs from disk too), with a reading
// worker (reader.js) beside it where WebAssembly can wait for a promise; the page shows the
// progress, then the result: a line of status with the messages folded under it (each choice
// of the page inside the warning that calls for it), out.txt to save whole or as shown, and
// every row in a grid that fills the window and draws only the rows in view, with a search in
// all columns or one, a filter, a sort by any column, copying, and the active row shown whole
// under it. The page keeps an instance of the core too, for its words: every sentence it shows
// comes from the core.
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
  const statusFailure = $('status-failure');
  const messages = $('messages');
  const advice = $('advice');
  const saveLine = $('save-line');
  const save = $('save');
  const saveNote = $('save-note');
  const saveShown = $('save-shown');
  const saveShownNote = $('save-shown-note');
  const copyButton = $('copy');
  const lead = $('lead');
  const choices = $('choices');
  const choicesNote = $('choices-note');
  const tigChoice = $('tig-choice');
  const termsInTig = $('terms-in-tig');
  const termChoice = $('term-choice');
  const termTaken = $('term-taken');
  const definitionChoice = $('definition-choice');
  const definitionElsewhere = $('definition-elsewhere');
  const noteChoice = $('note-choice');
  const noteType = $('note-type');
  const languageChoice = $('language-choice');
  const sourceLanguage = $('source-language');
  const targetLanguage = $('target-language');
  const rowsView = $('rows-view');
  const search = $('search');
  const searchColumn = $('search-column');
  const wholeWord = $('whole-word');
  const foldOption = $('fold');
  const bothTerms = $('both-terms');
  const shown = $('shown');
  const countAnnounce = $('count-announce');
  const grid = $('grid');
  const body = $('body');
  const rowWindow = $('window');
  const details = [0, 1, 2, 3].map((c) => $('detail-' + c));
  const headers = [...grid.querySelectorAll('[role=columnheader]')];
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
  // The names of the core's numbers for statuses and message kinds (webSayNames), and the
  // result the core tells the page's instance of it.
  let names = null;
  let toldResult = null;
  const failureKind = () => names.messageKinds.indexOf('failure');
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
      facts: noPage,
      // A result the core tells here (webStopped), as the converting worker tells one.
      message(kind, text) {
        toldResult.messages.push([kind, utf8.decode(text)]);
      },
      done(status, keepsRows, rows) {
        Object.assign(toldResult, { status, keepsRows: keepsRows !== 0, rows });
      },
      text(bytes) {
        wordsText = utf8.decode(bytes);
      },
    };
    return TbxCore({ instantiateWasm, page, print() {}, printErr() {} }).then((core) => {
      words = core;
      names = JSON.parse(say('webSayNames'));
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

  // The glossary shown: out.txt's bytes, where each row ends, and which rows are shown in which
  // order. Rows are numbered in the term base's order; what is shown is a list of them (null:
  // all, in that order), made from the sort's order, the search's matches and the filter.
  const view = {
    bytes: new Uint8Array(0),
    ends: new Float64Array(0),
    rows: 0,
    // The rows the search found, in the term base's order, while a search narrows them.
    matches: null,
    matchCount: 0,
    counting: false,
    query: '',
    // The sort: its column (-1: the term base's order), whether descending, and the rows in
    // that order.
    sortColumn: -1,
    descending: false,
    order: null,
    // The rows shown, by the index of their place: null shows all rows in order.
    shown: null,
    shownCount: 0,
    // The active row and the first of the rows selected with it (-1: the active row alone),
    // as places among the rows shown.
    active: 0,
    anchor: -1,
    rowHeight: 0,
    pool: [],
  };

  function shownRows() {
    return view.shown ? view.shownCount : view.rows;
  }

  function rowAt(index) {
    return view.shown ? view.shown[index] : index;
  }

  function rowFrom(row) {
    return row === 0 ? 0 : view.ends[row - 1];
  }

  // The fields of row: out.txt's four fields, a field's own tabs left in the last.
  function rowFields(row) {
    const text = utf8.decode(view.bytes.subarray(rowFrom(row), view.ends[row] - 1));
    const fields = text.split('\t');
    if (fields.length > 4) fields.splice(3, fields.length - 3, fields.slice(3).join('\t'));
    while (fields.length < 4) fields.push('');
    return fields;
  }

  // Whether row has a source and a target term: its first byte and the one before its LF are
  // not the tabs that end and begin those fields.
  function hasBothTerms(row) {
    const from = rowFrom(row);
    const last = view.ends[row] - 2;
    return view.bytes[from] !== 9 && view.bytes[last] !== 9 && last >= from;
  }

  // The rows shown, from the sort's order, the search's matches and the filter.
  function makeShown() {
    const filter = bothTerms.checked;
    if (!view.order && !view.matches && !filter) {
      view.shown = null;
      view.shownCount = 0;
      return;
    }
    const matches = view.matches ? view.matches.subarray(0, view.matchCount) : null;
    let out;
    let count = 0;
    if (!view.order) {
      const from = matches || null;
      const n = from ? from.length : view.rows;
      out = new Uint32Array(n);
      for (let i = 0; i < n; ++i) {
        const row = from ? from[i] : i;
        if (!filter || hasBothTerms(row)) out[count++] = row;
      }
    } else {
      let found = null;
      if (matches) {
        found = new Uint8Array(view.rows);
        for (let i = 0; i < matches.length; ++i) found[matches[i]] = 1;
      }
      const order = view.order;
      out = new Uint32Array(found ? matches.length : view.rows);
      const n = order.length;
      for (let i = 0; i < n; ++i) {
        const row = order[i];
        if ((!found || found[row]) && (!filter || hasBothTerms(row))) out[count++] = row;
      }
    }
    view.shown = out;
    view.shownCount = count;
  }

  // The columns' widths: the terms keep their room before the note and the definition do, and
  // a column empty in a sample of the rows shrinks to its heading.
  function fitColumns() {
    const sample = Math.min(view.rows, 2000);
    const length = [0, 0, 0, 0];
    for (let i = 0; i < sample; ++i) {
      const fields = rowFields(Math.floor(i * view.rows / sample));
      for (let c = 0; c < 4; ++c) length[c] += Math.min(fields[c].length, 80);
    }
    const least = ['6rem', '4rem', '4rem', '6rem'];
    const columns = length.map((sum, c) => {
      // Every column empty: they share the width alike.
      if (sum === 0) return length.some((l) => l > 0) ? 'minmax(3rem, 0.2fr)' : 'minmax(3rem, 1fr)';
      const mean = sum / Math.max(sample, 1);
      // Terms count for more than their length: they are what the rows are read for.
      const weight = Math.min(Math.max(mean, 4), 40) * (c === 0 || c === 3 ? 2 : 1);
      return 'minmax(' + least[c] + ', ' + weight.toFixed(1) + 'fr)';
    });
    grid.style.setProperty('--columns', columns.join(' '));
    // In a narrow window the two terms share most of the width, side by side.
    grid.style.setProperty('--narrow-columns', length.map((sum, c) => {
      if (c === 0 || c === 3) return 'minmax(5rem, 3fr)';
      return sum === 0 ? 'minmax(2.5rem, 0.35fr)' : 'minmax(2.5rem, 1fr)';
    }).join(' '));
  }

  // The grid's rows: a few more elements than fit in view, filled with the rows scrolled to.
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
      view.rowHeight = probe.getBoundingClientRect().height || 28;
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
      cell.setAttribute('aria-colindex', String(i + 1));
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

  function firstInView() {
    const { scrollMost, rowsMost } = scrollGeometry();
    const top = scrollMost > 0 ? Math.min(grid.scrollTop, scrollMost) * rowsMost / scrollMost : 0;
    return Math.floor(top / view.rowHeight);
  }

  function selected(index) {
    if (view.anchor < 0) return index === view.active;
    return index >= Math.min(view.anchor, view.active) &&
      index <= Math.max(view.anchor, view.active);
  }

  function draw() {
    const { scrollMost, rowsMost } = scrollGeometry();
    const scrolled = Math.min(grid.scrollTop, scrollMost);
    const top = scrollMost > 0 ? scrolled * rowsMost / scrollMost : 0;
    const first = Math.floor(top / view.rowHeight);
    rowWindow.style.transform = 'translateY(' + (scrolled - (top - first * view.rowHeight)) + 'px)';
    const count = shownRows();
    const marker = markerFor(view.query);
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
      element.setAttribute('aria-selected', selected(index) ? 'true' : 'false');
      element.classList.toggle('active', index === view.active);
      element.classList.toggle('selected', view.anchor >= 0 && selected(index));
      if (index === view.active) activeId = element.id;
      const fields = rowFields(row);
      for (let c = 0; c < 4; ++c) {
        const cell = element.children[c];
        if (marker && (marker.column < 0 || marker.column === c)) marker.fill(cell, fields[c]);
        else cell.textContent = fields[c];
        cell.title = fields[c];
      }
    });
    if (activeId) grid.setAttribute('aria-activedescendant', activeId);
    else grid.removeAttribute('aria-activedescendant');
    showDetail();
  }

  // The active row whole, each field under its heading's words.
  function showDetail() {
    const fields = shownRows() > 0 ? rowFields(rowAt(view.active)) : ['', '', '', ''];
    fields.forEach((field, c) => {
      details[c].textContent = field;
    });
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

  // Brings the row at index into view, and makes it the active one; extend keeps the rows
  // from the anchor on selected.
  function goTo(index, extend) {
    const count = shownRows();
    if (count === 0) return;
    if (extend && view.anchor < 0) view.anchor = view.active;
    if (!extend) view.anchor = -1;
    view.active = Math.max(0, Math.min(index, count - 1));
    const { inView, scrollMost, rowsMost } = scrollGeometry();
    const top = scrollMost > 0 ? grid.scrollTop * rowsMost / scrollMost : 0;
    const rowTop = view.active * view.rowHeight;
    let wanted = top;
    if (rowTop < top) wanted = rowTop;
    else if (rowTop + view.rowHeight > top + inView) wanted = rowTop + view.rowHeight - inView;
    if (wanted !== top) grid.scrollTop = rowsMost > 0 ? wanted * scrollMost / rowsMost : 0;
    draw();
  }

  grid.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
      if (event.key === 'c' || event.key === 'C') {
        // The browser's own copy, which the copy handler fills with the rows.
        event.preventDefault();
        copyRows();
      }
      if (event.key === 'a' || event.key === 'A') {
        event.preventDefault();
        view.anchor = 0;
        goTo(shownRows() - 1, true);
        view.anchor = 0;
        draw();
      }
      return;
    }
    if (event.key === 'Escape' && view.anchor >= 0) {
      // The selection goes; the active row stays.
      view.anchor = -1;
      draw();
      return;
    }
    const page = Math.max(Math.floor(scrollGeometry().inView / view.rowHeight) - 1, 1);
    const moves = {
      ArrowDown: view.active + 1, ArrowUp: view.active - 1,
      PageDown: view.active + page, PageUp: view.active - page,
      Home: 0, End: shownRows() - 1,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    goTo(moves[event.key], event.shiftKey);
  });
  grid.addEventListener('focus', () => goTo(view.active, view.anchor >= 0));
  rowWindow.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (!row) return;
    goTo(firstInView() + view.pool.indexOf(row), event.shiftKey);
  });

  // Copying: the active row, or the rows selected, as the glossary writes them (each row's
  // bytes with its LF), in the order shown. Ctrl+C in the grid and the copy button both copy
  // through the browser's copy, which the grid's copy handler fills.
  function copiedText() {
    const count = shownRows();
    if (count === 0) return '';
    const from = view.anchor < 0 ? view.active : Math.min(view.anchor, view.active);
    const to = view.anchor < 0 ? view.active : Math.max(view.anchor, view.active);
    let size = 0;
    for (let i = from; i <= to; ++i) {
      const row = rowAt(i);
      size += view.ends[row] - rowFrom(row);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (let i = from; i <= to; ++i) {
      const row = rowAt(i);
      const part = view.bytes.subarray(rowFrom(row), view.ends[row]);
      bytes.set(part, at);
      at += part.length;
    }
    return utf8.decode(bytes);
  }

  let copyAsked = false;
  document.addEventListener('copy', (event) => {
    // A selection of the page's text elsewhere is copied as the browser copies it.
    const selection = document.getSelection();
    const textSelected = selection && !selection.isCollapsed &&
      !grid.contains(selection.anchorNode);
    if (!copyAsked && (!grid.contains(document.activeElement) || textSelected)) return;
    if (rowsView.hidden) return;
    const startedAt = performance.now();
    event.clipboardData.setData('text/plain', copiedText());
    event.preventDefault();
    grid.dataset.copied = (performance.now() - startedAt).toFixed(1);
  });
  function copyRows() {
    copyAsked = true;
    try {
      document.execCommand('copy');
    } finally {
      copyAsked = false;
    }
  }
  copyButton.addEventListener('click', copyRows);

  function caption() {
    shown.textContent = say('webSayRowsShown', shownRows(), view.rows, view.query,
                            view.counting ? 1 : 0, bothTerms.checked ? 1 : 0);
    grid.setAttribute('aria-rowcount', String(shownRows() + 1));
    saveShown.disabled = !view.shown;
    saveShownNote.textContent = shown.textContent;
    announceCount();
  }

  // The count, for a screen reader, once it has settled: the search has finished and nothing
  // changed for a moment.
  let announceTimer = 0;
  function announceCount() {
    clearTimeout(announceTimer);
    if (view.counting) return;
    announceTimer = setTimeout(() => {
      if (!view.counting) countAnnounce.textContent = shown.textContent;
    }, 600);
  }

  function showRows() {
    makeShown();
    rowsView.hidden = false;
    caption();
    view.active = Math.min(view.active, Math.max(shownRows() - 1, 0));
    if (view.anchor >= shownRows()) view.anchor = -1;
    layout();
  }

  // The search. The rows are searched in parts of about partBytes, each part's rows whole, as
  // one string in which each row ends with a NUL (which no field holds) and its fields are
  // parted by tabs, folded to lower case without accents where the search ignores them; the
  // text searched for is folded the same way, and String.indexOf searches at the browser's own
  // speed. A match's row is counted by the NULs before it, its column by the tabs.
  const partBytes = 4 << 20;
  let parts = [];

  const marks = /\p{M}+/gu;
  function foldText(text) {
    return text.toLowerCase().normalize('NFD').replace(marks, '').replace(/\u03c2/g, '\u03c3');
  }

  function partText(k, fold) {
    const part = parts[k];
    const key = fold ? 'folded' : 'plain';
    if (part[key] === null) {
      const from = rowFrom(part.firstRow);
      const bytes = view.bytes.slice(from, view.ends[part.endRow - 1]);
      for (let row = part.firstRow; row < part.endRow; ++row) bytes[view.ends[row] - 1 - from] = 0;
      const text = utf8.decode(bytes);
      part[key] = fold ? foldText(text) : text;
    }
    return part[key];
  }

  function cutParts() {
    parts = [];
    let row = 0;
    while (row < view.rows) {
      const from = rowFrom(row);
      // The first row past from + partBytes, by halving.
      let low = row + 1;
      let high = view.rows;
      while (low < high) {
        const mid = (low + high) >>> 1;
        if (view.ends[mid - 1] - from < partBytes) low = mid + 1;
        else high = mid;
      }
      const end = Math.max(low, row + 1);
      parts.push({ firstRow: row, endRow: end, folded: null, plain: null });
      row = end;
    }
  }

  const wordChar = /[\p{L}\p{N}\p{M}_]/u;
  function isWordAt(text, at) {
    return at >= 0 && at < text.length && wordChar.test(text[at]);
  }

  // The search as asked: the text (spaces around it left out), the column (-1: all), whole
  // words, folded.
  function searchAsked() {
    return {
      text: search.value.trim(),
      column: Number(searchColumn.value),
      whole: wholeWord.checked,
      fold: foldOption.checked,
    };
  }

  // The rows of part k that the search finds, pushed to found (a function of a row).
  function searchPart(k, asked, needle, found) {
    const part = parts[k];
    const text = partText(k, asked.fold);
    const column = asked.column;
    let row = part.firstRow;
    let rowStart = 0;
    let rowEnd = text.indexOf('\0');
    let at = text.indexOf(needle);
    while (at >= 0) {
      while (rowEnd < at) {
        rowStart = rowEnd + 1;
        rowEnd = text.indexOf('\0', rowStart);
        ++row;
      }
      let next = at + 1;
      let hit = true;
      if (column >= 0) {
        // The field the match is in: the tabs between the row's start and it.
        let field = 0;
        let tab = text.indexOf('\t', rowStart);
        while (field < 3 && tab >= 0 && tab < at) {
          ++field;
          tab = text.indexOf('\t', tab + 1);
        }
        if (field < column) {
          // On to the column's field, when the row has it.
          hit = false;
          let start = tab;
          for (let f = field + 1; f < column && start >= 0 && start < rowEnd; ++f) {
            start = text.indexOf('\t', start + 1);
          }
          next = start >= 0 && start < rowEnd ? start + 1 : rowEnd + 1;
        } else if (field > column) {
          hit = false;
          next = rowEnd + 1;
        }
      }
      if (hit && asked.whole &&
          (isWordAt(text, at - 1) || isWordAt(text, at + needle.length))) {
        hit = false;
      }
      if (hit) {
        found(row);
        next = rowEnd + 1;
      }
      at = text.indexOf(needle, next);
    }
  }

  // Marks the matches in a cell: the field folded a character at a time, each folded unit
  // knowing the character it came from.
  function markerFor(query) {
    const asked = searchAsked();
    if (query === '' || asked.text === '') return null;
    const needle = asked.fold ? foldText(asked.text) : asked.text;
    if (needle === '') return null;
    return {
      column: asked.column,
      fill(cell, field) {
        let folded = '';
        const origin = [];
        let i = 0;
        for (const character of field) {
          const unit = asked.fold ? foldText(character) : character;
          folded += unit;
          for (let u = 0; u < unit.length; ++u) origin.push(i);
          i += character.length;
        }
        origin.push(field.length);
        const pieces = [];
        let shownTo = 0;
        for (let at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + 1)) {
          if (asked.whole && (isWordAt(folded, at - 1) || isWordAt(folded, at + needle.length))) {
            continue;
          }
          const from = origin[at];
          const to = origin[at + needle.length];
          if (from < shownTo) continue;
          pieces.push([from, to]);
          shownTo = to;
          at += needle.length - 1;
        }
        if (pieces.length === 0) {
          cell.textContent = field;
          return;
        }
        const nodes = [];
        let last = 0;
        for (const [from, to] of pieces) {
          if (from > last) nodes.push(field.slice(last, from));
          const mark = document.createElement('mark');
          mark.textContent = field.slice(from, to);
          nodes.push(mark);
          last = to;
        }
        if (last < field.length) nodes.push(field.slice(last));
        cell.replaceChildren(...nodes);
      },
    };
  }

  let searchRun = 0;
  function startSearch() {
    const asked = searchAsked();
    const run = ++searchRun;
    view.query = asked.text;
    view.active = 0;
    view.anchor = -1;
    grid.scrollTop = 0;
    if (asked.text === '') {
      view.matches = null;
      view.counting = false;
      showRows();
      shown.dataset.first = shown.dataset.whole = (performance.now() - typedAt).toFixed(0);
      return;
    }
    // A text that folds to nothing (a combining mark alone) is searched for as it is.
    if (asked.fold && foldText(asked.text) === '') asked.fold = false;
    const needle = asked.fold ? foldText(asked.text) : asked.text;
    view.matches = new Uint32Array(1024);
    view.matchCount = 0;
    view.counting = true;
    const found = (row) => {
      if (view.matchCount === view.matches.length) {
        const more = new Uint32Array(view.matches.length * 2);
        more.set(view.matches);
        view.matches = more;
      }
      view.matches[view.matchCount++] = row;
    };
    let k = 0;
    let firstShown = false;
    const step = () => {
      if (run !== searchRun) return;
      const until = performance.now() + 12;
      while (k < parts.length && performance.now() < until) searchPart(k++, asked, needle, found);
      view.counting = k < parts.length;
      // The first rows found show at once; the count goes on.
      if (!firstShown || !view.counting) {
        if (!firstShown) shown.dataset.first = (performance.now() - typedAt).toFixed(0);
        if (!view.counting) shown.dataset.whole = (performance.now() - typedAt).toFixed(0);
        firstShown = true;
        showRows();
      } else {
        makeShown();
        caption();
        body.style.height = bodyHeight() + 'px';
        draw();
      }
      if (view.counting) setTimeout(step, 0);
    };
    step();
  }

  let searchTimer = 0;
  // When the search was last changed: the time to the first rows found and to the whole count
  // go to the caption's data-first and data-whole (milliseconds), for the benchmark and the
  // tests.
  let typedAt = 0;
  function searchChanged(delay) {
    typedAt = performance.now();
    delete shown.dataset.first;
    delete shown.dataset.whole;
    clearTimeout(searchTimer);
    searchTimer = setTimeout(startSearch, delay);
  }
  search.addEventListener('input', () => searchChanged(60));
  for (const control of [searchColumn, wholeWord, foldOption]) {
    control.addEventListener('change', () => searchChanged(0));
  }
  bothTerms.addEventListener('change', () => {
    view.active = 0;
    view.anchor = -1;
    grid.scrollTop = 0;
    showRows();
  });

  // Folds the rows for the search while the page is idle, a part at a time.
  function foldAhead(rows) {
    let k = 0;
    const step = () => {
      if (rows !== view.rows || k >= parts.length) return;
      partText(k++, true);
      setTimeout(step, 0);
    };
    setTimeout(step, 0);
  }

  // The sort: the rows by a column's field, folded as the search folds it (case and accents
  // aside, in the order of the characters' codes), rows of the same field in the term base's
  // order, rows without that field last. The fields come from the search's strings (substrings
  // the browser does not copy); the row numbers are sorted by their first three characters as
  // numbers (a stable counting sort, a byte at a time), then each run of rows that share them
  // by the next three, and short runs by comparing the fields.
  const sorted = new Map();

  function sortKeys(column) {
    const keys = new Array(view.rows);
    for (let k = 0; k < parts.length; ++k) {
      const text = partText(k, true);
      let start = 0;
      for (let row = parts[k].firstRow; row < parts[k].endRow; ++row) {
        const end = text.indexOf('\0', start);
        let from = start;
        for (let f = 0; f < column && from <= end; ++f) {
          const tab = text.indexOf('\t', from);
          from = tab >= 0 && tab < end ? tab + 1 : end + 1;
        }
        let to = end;
        if (column < 3 && from <= end) {
          const tab = text.indexOf('\t', from);
          if (tab >= 0 && tab < end) to = tab;
        }
        keys[row] = from < to ? text.substring(from, to) : '';
        start = end + 1;
      }
    }
    return keys;
  }

  function sortRows(keys) {
    let filled = 0;
    for (let row = 0; row < view.rows; ++row) if (keys[row] !== '') ++filled;
    const order = new Uint32Array(view.rows);
    let f = 0;
    let e = filled;
    for (let row = 0; row < view.rows; ++row) order[keys[row] !== '' ? f++ : e++] = row;
    const counts = new Uint32Array(257);
    const compare = (a, b) => {
      const x = keys[a];
      const y = keys[b];
      return x < y ? -1 : x > y ? 1 : a - b;
    };
    const sortRange = (lo, hi, depth) => {
      const n = hi - lo;
      if (n < 2) return;
      if (n <= 48) {
        const run = Array.from(order.subarray(lo, hi)).sort(compare);
        order.set(run, lo);
        return;
      }
      // Rows of one and the same field stay in the term base's order, however long it is.
      const firstKey = keys[order[lo]];
      let allSame = true;
      for (let i = lo + 1; i < hi && allSame; ++i) allSame = keys[order[i]] === firstKey;
      if (allSame) return;
      // The three characters of each row's field from depth on, read once (the fields lie
      // all over memory), as numbers that go with the row: high the first, low the next two;
      // more when the field goes on past them.
      let rows = order.slice(lo, hi);
      let high = new Uint16Array(n);
      let low = new Uint32Array(n);
      let more = new Uint8Array(n);
      for (let i = 0; i < n; ++i) {
        const key = keys[rows[i]];
        high[i] = key.charCodeAt(depth) || 0;
        const second = key.charCodeAt(depth + 1) || 0;
        low[i] = ((second << 16) | (key.charCodeAt(depth + 2) || 0)) >>> 0;
        more[i] = key.length > depth + 3 ? 1 : 0;
      }
      let rows2 = new Uint32Array(n);
      let high2 = new Uint16Array(n);
      let low2 = new Uint32Array(n);
      let more2 = new Uint8Array(n);
      // A stable counting sort a byte at a time, the least significant first; a pass whose
      // bytes are all the same (the high bytes of Latin text) moves nothing.
      for (const [ofLow, shift] of [[true, 0], [true, 8], [true, 16], [true, 24], [false, 0],
                                    [false, 8]]) {
        const digits = ofLow ? low : high;
        counts.fill(0);
        for (let i = 0; i < n; ++i) ++counts[((digits[i] >>> shift) & 255) + 1];
        if (counts.some((count) => count === n)) continue;
        for (let d = 1; d < 257; ++d) counts[d] += counts[d - 1];
        for (let i = 0; i < n; ++i) {
          const at = counts[(digits[i] >>> shift) & 255]++;
          rows2[at] = rows[i];
          high2[at] = high[i];
          low2[at] = low[i];
          more2[at] = more[i];
        }
        [rows, rows2] = [rows2, rows];
        [high, high2] = [high2, high];
        [low, low2] = [low2, low];
        [more, more2] = [more2, more];
      }
      order.set(rows, lo);
      // Each run of the same three characters, by the next three, where a field goes on.
      let start = 0;
      for (let i = 1; i <= n; ++i) {
        if (i < n && high[i] === high[start] && low[i] === low[start]) continue;
        let longer = false;
        for (let j = start; j < i && !longer; ++j) longer = more[j] === 1;
        if (longer) sortRange(lo + start, lo + i, depth + 3);
        start = i;
      }
    };
    sortRange(0, filled, 0);
    return { order, filled };
  }

  function sortBy(column) {
    // Up, down, then back to the term base's order.
    if (view.sortColumn !== column) {
      view.sortColumn = column;
      view.descending = false;
    } else if (!view.descending) {
      view.descending = true;
    } else {
      view.sortColumn = -1;
    }
    const startedAt = performance.now();
    if (view.sortColumn < 0) {
      view.order = null;
    } else {
      if (!sorted.has(column)) sorted.set(column, sortRows(sortKeys(column)));
      const { order, filled } = sorted.get(column);
      if (!view.descending) {
        view.order = order;
      } else {
        // Down: the rows with the field reversed, those without it still last.
        const down = new Uint32Array(order.length);
        for (let i = 0; i < filled; ++i) down[i] = order[filled - 1 - i];
        down.set(order.subarray(filled), filled);
        view.order = down;
      }
    }
    // The order is taken as it is: makeShown reads it forwards.
    headers.forEach((header, c) => {
      header.setAttribute('aria-sort', c !== view.sortColumn ? 'none'
        : view.descending ? 'descending' : 'ascending');
    });
    view.active = 0;
    view.anchor = -1;
    grid.scrollTop = 0;
    showRows();
    grid.dataset.sorted = (performance.now() - startedAt).toFixed(0);
  }
  for (const button of grid.querySelectorAll('button.sort')) {
    button.addEventListener('click', () => sortBy(Number(button.dataset.column)));
  }

  function resetSort() {
    sorted.clear();
    view.sortColumn = -1;
    view.descending = false;
    view.order = null;
    for (const header of headers) header.setAttribute('aria-sort', 'none');
  }

  // Saving: a button makes a link to the bytes and follows it.
  function saveBlob(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The rows shown, in the order shown, as out.txt writes them: runs of rows that follow each
  // other in out.txt go as one piece.
  function shownBlob() {
    const pieces = [];
    const count = shownRows();
    let i = 0;
    while (i < count) {
      const first = rowAt(i);
      let last = first;
      while (i + 1 < count && rowAt(i + 1) === last + 1) {
        ++last;
        ++i;
      }
      pieces.push(view.bytes.subarray(rowFrom(first), view.ends[last]));
      ++i;
    }
    return new Blob(pieces, { type: 'text/plain;charset=utf-8' });
  }

  let worker = null;
  let glossary = null;
  // Conversions finished, for the page's tests (data-runs).
  let runs = 0;
  // The file whose result is shown (or under way), and the choices it was converted with.
  let current = null;
  // The result shown: the file's name, its status and facts, for the names of the files saved.
  let shownResult = null;

  // The page's own choices, each with its control, the storage key it is remembered under
  // (null: a choice for one file only), the warning it stands in (a test of the warning's
  // words: the choice goes into the first warning that passes, else below the messages), when
  // it is offered, when the facts of a file call for the value remembered, and how it is read
  // and set. A choice remembered is taken again for the next file whose facts call for it:
  // that file is converted first as the program converts it, then again with the choice. Off
  // (the value set(null) gives), each leaves the rows the program's.
  const choiceTable = [
    {
      name: 'termsInTig',
      control: tigChoice,
      inputs: [termsInTig],
      storage: 'tbx2glossary.termsInTig',
      warning: (text) => text.includes('<tig>'),
      offered: (facts) => facts.termsInTig || termsInTig.checked,
      calledFor: (facts) => facts.termsInTig,
      get: () => termsInTig.checked,
      set: (value) => {
        termsInTig.checked = value === true;
      },
      prepare() {},
    },
    {
      name: 'term',
      control: termChoice,
      inputs: [termTaken],
      storage: 'tbx2glossary.termChoice',
      warning: (text) => text.includes('more than one term in'),
      offered: (facts) => facts.severalTerms || termTaken.value !== 'last',
      calledFor: (facts) => facts.severalTerms,
      get: () => termTaken.value,
      set: (value) => {
        termTaken.value = value === 'first' || value === 'preferred' ? value : 'last';
      },
      prepare() {},
    },
    {
      name: 'definitionElsewhere',
      control: definitionChoice,
      inputs: [definitionElsewhere],
      storage: 'tbx2glossary.definitionElsewhere',
      warning: (text) => text.includes('a descrip of type definition elsewhere'),
      offered: (facts) => facts.definitionElsewhere || definitionElsewhere.checked,
      calledFor: (facts) => facts.definitionElsewhere,
      get: () => definitionElsewhere.checked,
      set: (value) => {
        definitionElsewhere.checked = value === true;
      },
      prepare() {},
    },
    {
      name: 'noteType',
      control: noteChoice,
      inputs: [noteType],
      storage: 'tbx2glossary.noteType',
      warning: (text) => text.includes('termNotes of more than one type'),
      offered: (facts) => facts.mixedNotes || noteType.value !== '',
      // A type remembered is taken where the file's notes mix types and this is one of them.
      calledFor: (facts, value) => facts.mixedNotes &&
        (value === undefined || facts.noteTypes.includes(value)),
      get: () => noteType.value,
      set: (value) => {
        const type = typeof value === 'string' ? value : '';
        if (type !== '' && ![...noteType.options].some((option) => option.value === type)) {
          noteType.add(new Option(type, type));
        }
        noteType.value = type;
      },
      prepare(facts) {
        const value = noteType.value;
        while (noteType.options.length > 1) noteType.remove(1);
        for (const type of facts.noteTypes) noteType.add(new Option(type, type));
        noteType.value = facts.noteTypes.includes(value) ? value : '';
      },
    },
    {
      name: 'languages',
      control: languageChoice,
      inputs: [sourceLanguage, targetLanguage],
      storage: null,
      warning: (text) =>
        /language other than|more than two language sets|same language|language chosen/.test(text),
      offered: (facts) => {
        const chosen = sourceLanguage.value !== '' || targetLanguage.value !== '';
        const mixed = facts.columns.some((language) => language === '') &&
          facts.languages.length > 1;
        return facts.languages.length > 2 || mixed || chosen;
      },
      calledFor: () => false,
      get: () => ({ source: sourceLanguage.value, target: targetLanguage.value }),
      set: (value) => {
        sourceLanguage.value = (value && value.source) || '';
        targetLanguage.value = (value && value.target) || '';
      },
      prepare(facts) {
        for (const select of [sourceLanguage, targetLanguage]) {
          const value = select.value;
          while (select.options.length > 1) select.remove(1);
          for (const language of facts.languages) select.add(new Option(language, language));
          select.value = facts.languages.includes(value) ? value : '';
        }
      },
    },
  ];

  // What the page remembers from one file to the next: in the browser's storage where it may
  // keep it (a page opened from disk may be refused it), else for as long as the page is open.
  const remembered = new Map();
  function recall(key) {
    try {
      const value = window.localStorage.getItem(key);
      if (value !== null) return JSON.parse(value);
    } catch (error) {
      // No storage: what this page kept.
    }
    return remembered.has(key) ? remembered.get(key) : null;
  }
  function remember(key, value) {
    remembered.set(key, value);
    try {
      window.localStorage.setItem(key, JSON.stringify(value));
    } catch (error) {
      // Kept for as long as the page is open.
    }
  }

  // The choices back where they wait, out of the messages about to go.
  function gatherChoices() {
    for (const choice of choiceTable) {
      choice.control.hidden = true;
      choices.append(choice.control);
    }
    choices.hidden = true;
  }

  function clearResult() {
    resultHeading.hidden = true;
    status.textContent = '';
    statusFailure.textContent = '';
    delete status.dataset.state;
    gatherChoices();
    messages.replaceChildren();
    messages.hidden = true;
    advice.hidden = true;
    saveLine.hidden = true;
    rowsView.hidden = true;
    view.bytes = new Uint8Array(0);
    view.ends = new Float64Array(0);
    view.rows = 0;
    view.matches = null;
    view.shown = null;
    resetSort();
    parts = [];
    ++searchRun;
    glossary = null;
    shownResult = null;
  }

  // A message on one line, opened to its whole words; a failure opened from the start. The
  // choice a warning calls for goes into its slot.
  function showMessage(kind, text) {
    const item = document.createElement('li');
    item.className = names.messageKinds[kind];
    const folded = document.createElement('details');
    folded.open = kind === failureKind();
    const summary = document.createElement('summary');
    const label = document.createElement('span');
    label.className = 'kind';
    label.textContent = names.messageKinds[kind];
    const message = document.createElement('span');
    message.className = 'text';
    message.textContent = text;
    summary.append(label, message);
    folded.append(summary);
    const slot = document.createElement('span');
    slot.className = 'choice-slot';
    item.append(folded, slot);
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

  // The choices the page offers, where the facts show they matter, each in its warning.
  function showChoices(facts) {
    let below = false;
    for (const choice of choiceTable) {
      if (!choice.offered(facts)) continue;
      choice.prepare(facts);
      choice.control.hidden = false;
      // What choosing changes, where the note below the messages is not in view.
      choice.control.title = choicesNote.textContent.replace(/\s+/g, ' ').trim();
      const item = [...messages.children].find((li) =>
        li.classList.contains('warning') && choice.warning(li.querySelector('.text').textContent));
      if (item) {
        item.querySelector('.choice-slot').append(choice.control);
      } else {
        choices.append(choice.control);
        below = true;
      }
    }
    choices.hidden = !below;
    facts.columns.forEach((language, i) => {
      columnLanguages[i].textContent = language;
      columnLanguages[i].hidden = language === '';
    });
  }

  // The languages of the columns when one was chosen, for the saved files' names.
  function languagePair(facts) {
    if (sourceLanguage.value === '' && targetLanguage.value === '') return ['', ''];
    const columns = facts ? facts.columns : ['', ''];
    return [sourceLanguage.value || columns[0], targetLanguage.value || columns[1]];
  }

  // The name a glossary of the result is saved under: all rows, or those shown.
  function savedName(shownOnly) {
    const result = shownResult;
    const [source, target] = languagePair(result.facts);
    const taken = choice();
    return say('webSayFileName', result.name, result.status, source, target,
               taken.termsInTig ? 1 : 0, termNumbers[taken.termChoice] || 0,
               taken.definitionElsewhere ? 1 : 0, taken.noteType,
               shownOnly ? shownRows() : view.rows, view.rows,
               shownOnly && view.order ? 1 : 0);
  }

  save.addEventListener('click', () => {
    if (glossary) saveBlob(glossary, savedName(false));
  });
  saveShown.addEventListener('click', () => {
    if (shownResult) saveBlob(shownBlob(), savedName(true));
  });

  function finish(file, result, startedAt) {
    work.hidden = true;
    resultHeading.hidden = false;
    lead.hidden = true;
    document.body.classList.add('viewing');
    const seconds = (performance.now() - startedAt) / 1000;
    const shownMessages = result.messages;
    const warnings = shownMessages.length;
    status.textContent = say('webSaySummary', result.status, file.name, result.rows, warnings);
    for (const [kind, text] of shownMessages) showMessage(kind, text);
    // A failure is announced with the status; the warnings wait in their list.
    const failure = shownMessages.find(([kind]) => kind === failureKind());
    statusFailure.textContent = failure ? failure[1] : '';
    if (result.keepsRows) {
      glossary = result.glossary;
      shownResult = { name: file.name, status: result.status, facts: result.facts };
      saveNote.textContent = say('webSaySaveNote', result.status, result.rows,
                                 result.glossary.size);
      saveLine.hidden = false;
      save.dataset.file = savedName(false);
      advice.hidden = result.messages.every(([kind]) => kind !== failureKind());
      view.bytes = result.bytes;
      view.ends = result.ends;
      view.rows = Math.min(result.rows, result.ends.length);
      view.active = 0;
      view.anchor = -1;
      cutParts();
      fitColumns();
      if (search.value.trim() !== '') startSearch();
      else showRows();
      foldAhead(view.rows);
      if (result.facts) showChoices(result.facts);
      if (result.timing) result.timing.shown = performance.now() - startedAt;
    }
    status.dataset.seconds = seconds.toFixed(3);
    if (result.memory) status.dataset.memory = result.memory;
    if (result.timing) status.dataset.timing = JSON.stringify(result.timing);
    status.dataset.state = names.statuses[result.status];
    status.dataset.runs = String(++runs);
    // A choice remembered that this file calls for: converted again with it, and so on while
    // the rows read with it call for another (terms in <tig> read hold several terms).
    if (result.facts && current === file && file.fresh) {
      let again = false;
      for (const choice of choiceTable) {
        if (!choice.storage) continue;
        const value = recall(choice.storage);
        if (value === null || !choice.calledFor(result.facts, value)) continue;
        if (JSON.stringify(value) === JSON.stringify(choice.get())) continue;
        choice.set(value);
        again = true;
      }
      file.fresh = again;
      if (again) convert(file);
    }
  }

  // The choices as the converting worker takes them (converter.js).
  function choice() {
    return {
      termsInTig: termsInTig.checked,
      sourceLanguage: sourceLanguage.value,
      targetLanguage: targetLanguage.value,
      termChoice: termTaken.value,
      definitionElsewhere: definitionElsewhere.checked,
      noteType: noteType.value,
    };
  }
  // The term taken, as the core numbers it (glue.cpp).
  const termNumbers = { last: 0, first: 1, preferred: 2 };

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
      toldResult = result;
      say('webStopped', file.name, reason);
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

  // A new file starts as the program reads it: the languages are its own, and a choice
  // remembered is taken again once its facts call for it.
  function chooseFile(file) {
    for (const choice of choiceTable) choice.set(null);
    file.fresh = true;
    convert(file);
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) chooseFile(fileInput.files[0]);
  });

  // A choice changed: remembered where it is, and the file shown is converted again with it.
  for (const choice of choiceTable) {
    for (const control of choice.inputs) {
      control.addEventListener('change', () => {
        if (choice.storage) remember(choice.storage, choice.get());
        if (current) {
          current.fresh = false;
          convert(current);
        }
      });
    }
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
