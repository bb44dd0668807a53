// The search. The rows are searched in parts of about partBytes, each part's rows whole, as
// one string in which each row ends with a NUL (which no field holds) and its fields are
// parted by tabs, folded to lower case without accents where the search ignores them; the
// text searched for is folded the same way, and String.indexOf searches at the browser's own
// speed. A match's row is counted by the NULs before it, its column by the tabs. The filter
// (rows with both terms) narrows what the search finds; the matches in the rows in view are
// marked.
const search = (() => {
  const box = $('search');
  const column = $('search-column');
  const wholeWord = $('whole-word');
  const fold = $('fold');
  const caption = $('shown');
  const bothTerms = $('both-terms');

  const partBytes = 4 << 20;
  // How long the search runs before it lets the page draw and take input (milliseconds).
  const stepTime = 12;
  // How long typing may pause before the search starts (milliseconds).
  const typingPause = 60;
  const firstMatchRoom = 1024;

  let parts = [];

  const marks = /\p{M}+/gu;
  function foldText(text) {
    return text.toLowerCase().normalize('NFD').replace(marks, '').replace(/\u03c2/g, '\u03c3');
  }

  function partText(k, folded) {
    const part = parts[k];
    const key = folded ? 'folded' : 'plain';
    if (part[key] === null) {
      const from = view.rowFrom(part.firstRow);
      const bytes = view.bytes.slice(from, view.ends[part.endRow - 1]);
      for (let row = part.firstRow; row < part.endRow; ++row) bytes[view.ends[row] - 1 - from] = 0;
      const text = utf8.decode(bytes);
      part[key] = folded ? foldText(text) : text;
    }
    return part[key];
  }

  // The parts of the rows held (view).
  function cutParts() {
    parts = [];
    let row = 0;
    while (row < view.rows) {
      const from = view.rowFrom(row);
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

  // Each part's folded text with its first row and the row past its last, in the rows' order:
  // the fields the sort compares.
  function forEachFoldedPart(take) {
    for (let k = 0; k < parts.length; ++k) {
      take(partText(k, true), parts[k].firstRow, parts[k].endRow);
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
      text: box.value.trim(),
      column: Number(column.value),
      whole: wholeWord.checked,
      fold: fold.checked,
    };
  }

  // Where in text the search for a match at goes on when the match is not in the column
  // asked (the row from rowStart to its NUL at rowEnd), or -1 when it is.
  function pastOtherColumn(text, at, rowStart, rowEnd, asked) {
    // The field the match is in: the tabs between the row's start and it.
    let field = 0;
    let tab = text.indexOf('\t', rowStart);
    while (field < lastField && tab >= 0 && tab < at) {
      ++field;
      tab = text.indexOf('\t', tab + 1);
    }
    if (field > asked.column) return rowEnd + 1;
    if (field === asked.column) return -1;
    // On to the column's field, when the row has it.
    let start = tab;
    for (let f = field + 1; f < asked.column && start >= 0 && start < rowEnd; ++f) {
      start = text.indexOf('\t', start + 1);
    }
    return start >= 0 && start < rowEnd ? start + 1 : rowEnd + 1;
  }

  // The rows of part k that the search finds, pushed to found (a function of a row).
  function searchPart(k, asked, needle, found) {
    const text = partText(k, asked.fold);
    let row = parts[k].firstRow;
    let rowStart = 0;
    let rowEnd = text.indexOf('\0');
    let at = text.indexOf(needle);
    while (at >= 0) {
      while (rowEnd < at) {
        rowStart = rowEnd + 1;
        rowEnd = text.indexOf('\0', rowStart);
        ++row;
      }
      let next = asked.column >= 0 ? pastOtherColumn(text, at, rowStart, rowEnd, asked) : -1;
      if (next < 0) {
        if (asked.whole && (isWordAt(text, at - 1) || isWordAt(text, at + needle.length))) {
          next = at + 1;
        } else {
          found(row);
          next = rowEnd + 1;
        }
      }
      at = text.indexOf(needle, next);
    }
  }

  // Where needle stands in field, as [from, to) pairs of field's own characters: the field
  // folded a character at a time, each folded unit knowing the character it came from.
  function matchesIn(field, needle, asked) {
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
    return pieces;
  }

  // What marks the matches in a cell, for the search of query; null when nothing is marked.
  function markerFor(query) {
    const asked = searchAsked();
    if (query === '' || asked.text === '') return null;
    const needle = asked.fold ? foldText(asked.text) : asked.text;
    if (needle === '') return null;
    return {
      column: asked.column,
      fill(cell, field) {
        const pieces = matchesIn(field, needle, asked);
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

  // A row found, kept in view.matches, which grows as it fills.
  function keepMatch(row) {
    if (view.matchCount === view.matches.length) {
      const more = new Uint32Array(view.matches.length * 2);
      more.set(view.matches);
      view.matches = more;
    }
    view.matches[view.matchCount++] = row;
  }

  // When the search was last changed: the time to the first rows found and to the whole count
  // go to the caption's data-first and data-whole (milliseconds), for the benchmark and the
  // tests.
  let typedAt = 0;
  const sinceTyped = () => (performance.now() - typedAt).toFixed(0);

  let searchRun = 0;
  function start() {
    const asked = searchAsked();
    const run = ++searchRun;
    view.query = asked.text;
    grid.toTop();
    if (asked.text === '') {
      view.matches = null;
      view.counting = false;
      grid.show();
      caption.dataset.first = caption.dataset.whole = sinceTyped();
      return;
    }
    // A text that folds to nothing (a combining mark alone) is searched for as it is.
    if (asked.fold && foldText(asked.text) === '') asked.fold = false;
    const needle = asked.fold ? foldText(asked.text) : asked.text;
    view.matches = new Uint32Array(firstMatchRoom);
    view.matchCount = 0;
    view.counting = true;
    let k = 0;
    let firstShown = false;
    const step = () => {
      if (run !== searchRun) return;
      const until = performance.now() + stepTime;
      while (k < parts.length && performance.now() < until) {
        searchPart(k++, asked, needle, keepMatch);
      }
      view.counting = k < parts.length;
      // The first rows found show at once; the count goes on.
      if (!firstShown || !view.counting) {
        if (!firstShown) caption.dataset.first = sinceTyped();
        if (!view.counting) caption.dataset.whole = sinceTyped();
        firstShown = true;
        grid.show();
      } else {
        grid.refresh();
      }
      if (view.counting) setTimeout(step, 0);
    };
    step();
  }

  let searchTimer = 0;
  function changed(delay) {
    typedAt = performance.now();
    delete caption.dataset.first;
    delete caption.dataset.whole;
    clearTimeout(searchTimer);
    searchTimer = setTimeout(start, delay);
  }
  box.addEventListener('input', () => changed(typingPause));
  for (const control of [column, wholeWord, fold]) {
    control.addEventListener('change', () => changed(0));
  }
  // The filter: only the rows with both terms.
  const onlyBothTerms = () => bothTerms.checked;
  bothTerms.addEventListener('change', () => {
    grid.toTop();
    grid.show();
  });

  // The rows held (view) searched from now on: with a search asked, it starts again.
  function hold() {
    cutParts();
    if (box.value.trim() !== '') start();
    else grid.show();
    foldAhead(view.rows);
  }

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

  // No rows to search, and no search under way.
  function clear() {
    parts = [];
    ++searchRun;
  }

  return { hold, clear, markerFor, onlyBothTerms, forEachFoldedPart };
})();
