// The grid of the rows shown (an ARIA grid): as high as the window lets it be, its columns
// fitted to the rows, a few more row elements than fit in view filled with the rows scrolled
// to, the active row and the rows selected moved by the keyboard and the mouse, the active row
// shown whole under it, the count of the rows shown in its caption, and copying.
const grid = (() => {
  const gridElement = $('grid');
  const body = $('body');
  const rowWindow = $('window');
  const rowsView = $('rows-view');
  const caption = $('shown');
  const countAnnounce = $('count-announce');
  const saveShown = $('save-shown');
  const saveShownNote = $('save-shown-note');
  const details = Array.from({ length: fieldCount }, (_, c) => $('detail-' + c));

  // The body is as high as all rows would be, up to what a browser lays out: beyond it a
  // pixel of scrolling stands for more than a pixel of rows.
  const highest = 8e6;
  // A row's height where the browser lays out none (a page not in view).
  const fallbackRowHeight = 28;
  // The rows sampled to fit the columns, and the most of a field's length that counts.
  const sampledRows = 2000;
  const longestCounted = 80;
  // Row elements beyond those that fit in view, for a row cut at the top and the bottom.
  const rowsBeyondView = 2;
  // The count is announced once it has not changed for this long (milliseconds).
  const announceAfter = 600;

  let rowHeight = 0;
  const pool = [];

  function bodyHeight() {
    return Math.min(view.shownRows() * rowHeight, highest);
  }

  function makeRow() {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('role', 'row');
    for (let i = 0; i < fieldCount; ++i) {
      const cell = document.createElement('div');
      cell.className = 'cell';
      cell.setAttribute('role', 'gridcell');
      cell.setAttribute('aria-colindex', String(i + 1));
      row.append(cell);
    }
    return row;
  }

  function layout() {
    if (!rowHeight) {
      const probe = makeRow();
      rowWindow.append(probe);
      rowHeight = probe.getBoundingClientRect().height || fallbackRowHeight;
      probe.remove();
    }
    body.style.height = bodyHeight() + 'px';
    const needed = Math.ceil(gridElement.clientHeight / rowHeight) + rowsBeyondView;
    while (pool.length < needed) {
      const row = makeRow();
      row.id = 'row-' + pool.length;
      pool.push(row);
      rowWindow.append(row);
    }
    draw();
  }

  // The scrolled part of the body, and where in all rows' height it stands.
  function scrollGeometry() {
    const head = gridElement.firstElementChild.offsetHeight;
    const inView = Math.max(gridElement.clientHeight - head, rowHeight);
    const scrollMost = Math.max(bodyHeight() - inView, 0);
    const rowsMost = Math.max(view.shownRows() * rowHeight - inView, 0);
    return { inView, scrollMost, rowsMost };
  }

  // Where in all rows' height the scrolling at scrollTop stands.
  function rowsTop(scrollTop) {
    const { scrollMost, rowsMost } = scrollGeometry();
    return scrollMost > 0 ? Math.min(scrollTop, scrollMost) * rowsMost / scrollMost : 0;
  }

  function firstInView() {
    return Math.floor(rowsTop(gridElement.scrollTop) / rowHeight);
  }

  function selected(index) {
    if (view.anchor < 0) return index === view.active;
    return index >= Math.min(view.anchor, view.active) &&
      index <= Math.max(view.anchor, view.active);
  }

  // The row element filled with the row shown at index, its fields marked where marker says.
  function fillRow(row, index, marker) {
    // Rows counted as shown, the heading's the first.
    row.setAttribute('aria-rowindex', String(index + 2));
    row.setAttribute('aria-selected', selected(index) ? 'true' : 'false');
    row.classList.toggle('active', index === view.active);
    row.classList.toggle('selected', view.anchor >= 0 && selected(index));
    const fields = view.rowFields(view.rowAt(index));
    for (let c = 0; c < fieldCount; ++c) {
      const cell = row.children[c];
      if (marker && (marker.column < 0 || marker.column === c)) marker.fill(cell, fields[c]);
      else cell.textContent = fields[c];
      cell.title = fields[c];
    }
  }

  function draw() {
    const { scrollMost } = scrollGeometry();
    const scrolled = Math.min(gridElement.scrollTop, scrollMost);
    const top = rowsTop(scrolled);
    const first = Math.floor(top / rowHeight);
    rowWindow.style.transform = 'translateY(' + (scrolled - (top - first * rowHeight)) + 'px)';
    const count = view.shownRows();
    const marker = search.markerFor(view.query);
    let activeId = '';
    pool.forEach((row, i) => {
      const index = first + i;
      row.hidden = index >= count;
      if (row.hidden) return;
      fillRow(row, index, marker);
      if (index === view.active) activeId = row.id;
    });
    if (activeId) gridElement.setAttribute('aria-activedescendant', activeId);
    else gridElement.removeAttribute('aria-activedescendant');
    showDetail();
  }

  // The active row whole, each field under its heading's words.
  function showDetail() {
    const fields = view.shownRows() > 0 ? view.rowFields(view.rowAt(view.active))
      : new Array(fieldCount).fill('');
    fields.forEach((field, c) => {
      details[c].textContent = field;
    });
  }

  let drawing = false;
  gridElement.addEventListener('scroll', () => {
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
    const count = view.shownRows();
    if (count === 0) return;
    if (extend && view.anchor < 0) view.anchor = view.active;
    if (!extend) view.anchor = -1;
    view.active = Math.max(0, Math.min(index, count - 1));
    const { inView, scrollMost, rowsMost } = scrollGeometry();
    const top = scrollMost > 0 ? gridElement.scrollTop * rowsMost / scrollMost : 0;
    const rowTop = view.active * rowHeight;
    let wanted = top;
    if (rowTop < top) wanted = rowTop;
    else if (rowTop + rowHeight > top + inView) wanted = rowTop + rowHeight - inView;
    if (wanted !== top) gridElement.scrollTop = rowsMost > 0 ? wanted * scrollMost / rowsMost : 0;
    draw();
  }

  // Ctrl+C copies, Ctrl+A selects all rows shown, Escape unselects them; the arrows, the
  // pages, Home and End move the active row, with Shift selecting the rows on the way.
  gridElement.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
      if (event.key === 'c' || event.key === 'C') {
        // The browser's own copy, which the copy handler fills with the rows.
        event.preventDefault();
        copyRows();
      }
      if (event.key === 'a' || event.key === 'A') {
        event.preventDefault();
        view.anchor = 0;
        goTo(view.shownRows() - 1, true);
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
    const page = Math.max(Math.floor(scrollGeometry().inView / rowHeight) - 1, 1);
    const moves = {
      ArrowDown: view.active + 1, ArrowUp: view.active - 1,
      PageDown: view.active + page, PageUp: view.active - page,
      Home: 0, End: view.shownRows() - 1,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    goTo(moves[event.key], event.shiftKey);
  });
  gridElement.addEventListener('focus', () => goTo(view.active, view.anchor >= 0));
  rowWindow.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (!row) return;
    goTo(firstInView() + pool.indexOf(row), event.shiftKey);
  });

  // Copying: the active row, or the rows selected, as the glossary writes them, in the order
  // shown. Ctrl+C in the grid and the copy button both copy through the browser's copy, which
  // the grid's copy handler fills.
  function copiedText() {
    if (view.shownRows() === 0) return '';
    const from = view.anchor < 0 ? view.active : Math.min(view.anchor, view.active);
    const to = view.anchor < 0 ? view.active : Math.max(view.anchor, view.active);
    const pieces = view.shownPieces(from, to);
    const bytes = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return utf8.decode(bytes);
  }

  let copyAsked = false;
  document.addEventListener('copy', (event) => {
    // A selection of the page's text elsewhere is copied as the browser copies it.
    const selection = document.getSelection();
    const textSelected = selection && !selection.isCollapsed &&
      !gridElement.contains(selection.anchorNode);
    if (!copyAsked && (!gridElement.contains(document.activeElement) || textSelected)) return;
    if (rowsView.hidden) return;
    const startedAt = performance.now();
    event.clipboardData.setData('text/plain', copiedText());
    event.preventDefault();
    gridElement.dataset.copied = (performance.now() - startedAt).toFixed(1);
  });
  function copyRows() {
    copyAsked = true;
    try {
      document.execCommand('copy');
    } finally {
      copyAsked = false;
    }
  }
  $('copy').addEventListener('click', copyRows);

  // The count of the rows shown, in the caption and for the button that saves them.
  function showCount() {
    caption.textContent = words.say('webSayRowsShown', view.shownRows(), view.rows, view.query,
                                    view.counting ? 1 : 0, search.onlyBothTerms() ? 1 : 0);
    gridElement.setAttribute('aria-rowcount', String(view.shownRows() + 1));
    saveShown.disabled = !view.shown;
    saveShownNote.textContent = caption.textContent;
    announceCount();
  }

  // The count, for a screen reader, once it has settled: the search has finished and nothing
  // changed for a moment.
  let announceTimer = 0;
  function announceCount() {
    clearTimeout(announceTimer);
    if (view.counting) return;
    announceTimer = setTimeout(() => {
      if (!view.counting) countAnnounce.textContent = caption.textContent;
    }, announceAfter);
  }

  // The rows shown made again and drawn, the active row kept where it still is.
  function show() {
    view.makeShown(search.onlyBothTerms());
    rowsView.hidden = false;
    showCount();
    view.active = Math.min(view.active, Math.max(view.shownRows() - 1, 0));
    if (view.anchor >= view.shownRows()) view.anchor = -1;
    layout();
  }

  // The rows shown made again and drawn where they are scrolled to: a search that goes on
  // finding rows.
  function refresh() {
    view.makeShown(search.onlyBothTerms());
    showCount();
    body.style.height = bodyHeight() + 'px';
    draw();
  }

  // The rows shown from the first, none selected.
  function toTop() {
    view.active = 0;
    view.anchor = -1;
    gridElement.scrollTop = 0;
  }

  // The columns' widths: the terms keep their room before the note and the definition do, and
  // a column empty in a sample of the rows shrinks to its heading.
  function fitColumns() {
    const sample = Math.min(view.rows, sampledRows);
    const length = new Array(fieldCount).fill(0);
    for (let i = 0; i < sample; ++i) {
      const fields = view.rowFields(Math.floor(i * view.rows / sample));
      for (let c = 0; c < fieldCount; ++c) length[c] += Math.min(fields[c].length, longestCounted);
    }
    const least = ['6rem', '4rem', '4rem', '6rem'];
    const columns = length.map((sum, c) => {
      // Every column empty: they share the width alike.
      if (sum === 0) return length.some((l) => l > 0) ? 'minmax(3rem, 0.2fr)' : 'minmax(3rem, 1fr)';
      const mean = sum / Math.max(sample, 1);
      // Terms count for more than their length: they are what the rows are read for.
      const weight = Math.min(Math.max(mean, 4), 40) * (isTermField(c) ? 2 : 1);
      return 'minmax(' + least[c] + ', ' + weight.toFixed(1) + 'fr)';
    });
    gridElement.style.setProperty('--columns', columns.join(' '));
    // In a narrow window the two terms share most of the width, side by side.
    gridElement.style.setProperty('--narrow-columns', length.map((sum, c) => {
      if (isTermField(c)) return 'minmax(5rem, 3fr)';
      return sum === 0 ? 'minmax(2.5rem, 0.35fr)' : 'minmax(2.5rem, 1fr)';
    }).join(' '));
  }

  function hide() {
    rowsView.hidden = true;
  }

  return { show, refresh, toTop, fitColumns, hide };
})();
