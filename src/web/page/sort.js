// The sort: the rows by a column's field, folded as the search folds it (case and accents
// aside, in the order of the characters' codes), rows of the same field in the term base's
// order, rows without that field last. The fields come from the search's strings (substrings
// the browser does not copy); the row numbers are sorted by their first three characters as
// numbers (a stable counting sort, a byte at a time), then each run of rows that share them
// by the next three, and short runs by comparing the fields.
const sort = (() => {
  const gridElement = $('grid');
  const headers = [...gridElement.querySelectorAll('[role=columnheader]')];
  // Runs of rows this short are sorted by comparing their fields.
  const shortRun = 48;
  // The characters of a field byThreeCharacters reads from a depth on.
  const depthStep = 3;

  // Each column's order once made, for the rows held: the rows with the field first, and
  // how many those are (filled).
  const sorted = new Map();

  // Each row's field of column, from the search's folded strings.
  function sortKeys(column) {
    const keys = new Array(view.rows);
    search.forEachFoldedPart((text, firstRow, endRow) => {
      let start = 0;
      for (let row = firstRow; row < endRow; ++row) {
        const end = text.indexOf('\0', start);
        let from = start;
        for (let f = 0; f < column && from <= end; ++f) {
          const tab = text.indexOf('\t', from);
          from = tab >= 0 && tab < end ? tab + 1 : end + 1;
        }
        let to = end;
        if (column < lastField && from <= end) {
          const tab = text.indexOf('\t', from);
          if (tab >= 0 && tab < end) to = tab;
        }
        keys[row] = from < to ? text.substring(from, to) : '';
        start = end + 1;
      }
    });
    return keys;
  }

  // The rows, their keys' three characters from depth on as numbers (high the first, low the
  // next two), and whether each key goes on past them, in the order of those characters, the
  // rows' own order kept among equals.
  const counts = new Uint32Array(257);
  function byThreeCharacters(rows, keys, depth) {
    const n = rows.length;
    // Read once (the fields lie all over memory), as numbers that go with the row.
    let high = new Uint16Array(n);
    let low = new Uint32Array(n);
    let more = new Uint8Array(n);
    for (let i = 0; i < n; ++i) {
      const key = keys[rows[i]];
      high[i] = key.charCodeAt(depth) || 0;
      const second = key.charCodeAt(depth + 1) || 0;
      low[i] = ((second << 16) | (key.charCodeAt(depth + 2) || 0)) >>> 0;
      more[i] = key.length > depth + depthStep ? 1 : 0;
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
    return { rows, high, low, more };
  }

  // order from lo to hi sorted by the keys' characters from depth on.
  function sortRange(order, keys, lo, hi, depth) {
    const n = hi - lo;
    if (n < 2) return;
    if (n <= shortRun) {
      const compare = (a, b) => {
        const x = keys[a];
        const y = keys[b];
        return x < y ? -1 : x > y ? 1 : a - b;
      };
      order.set(Array.from(order.subarray(lo, hi)).sort(compare), lo);
      return;
    }
    // Rows of one and the same field stay in the term base's order, however long it is.
    const firstKey = keys[order[lo]];
    let allSame = true;
    for (let i = lo + 1; i < hi && allSame; ++i) allSame = keys[order[i]] === firstKey;
    if (allSame) return;
    const { rows, high, low, more } = byThreeCharacters(order.slice(lo, hi), keys, depth);
    order.set(rows, lo);
    // Each run of the same three characters, by the next three, where a field goes on.
    let start = 0;
    for (let i = 1; i <= n; ++i) {
      if (i < n && high[i] === high[start] && low[i] === low[start]) continue;
      let longer = false;
      for (let j = start; j < i && !longer; ++j) longer = more[j] === 1;
      if (longer) sortRange(order, keys, lo + start, lo + i, depth + depthStep);
      start = i;
    }
  }

  // The rows in the order of keys, those with a key first (filled of them).
  function sortRows(keys) {
    let filled = 0;
    for (let row = 0; row < view.rows; ++row) if (keys[row] !== '') ++filled;
    const order = new Uint32Array(view.rows);
    let withKey = 0;
    let without = filled;
    for (let row = 0; row < view.rows; ++row) order[keys[row] !== '' ? withKey++ : without++] = row;
    sortRange(order, keys, 0, filled, 0);
    return { order, filled };
  }

  // The order of column, down where descending: the rows with the field reversed, those
  // without it still last.
  function orderOf(column, descending) {
    if (!sorted.has(column)) sorted.set(column, sortRows(sortKeys(column)));
    const { order, filled } = sorted.get(column);
    if (!descending) return order;
    const down = new Uint32Array(order.length);
    for (let i = 0; i < filled; ++i) down[i] = order[filled - 1 - i];
    down.set(order.subarray(filled), filled);
    return down;
  }

  // A column's heading pressed: up, down, then back to the term base's order.
  function sortBy(column) {
    if (view.sortColumn !== column) {
      view.sortColumn = column;
      view.descending = false;
    } else if (!view.descending) {
      view.descending = true;
    } else {
      view.sortColumn = -1;
    }
    const startedAt = performance.now();
    // The order is taken as it is: view.makeShown reads it forwards.
    view.order = view.sortColumn < 0 ? null : orderOf(column, view.descending);
    headers.forEach((header, c) => {
      header.setAttribute('aria-sort', c !== view.sortColumn ? 'none'
        : view.descending ? 'descending' : 'ascending');
    });
    grid.toTop();
    grid.show();
    gridElement.dataset.sorted = (performance.now() - startedAt).toFixed(0);
  }
  for (const button of gridElement.querySelectorAll('button.sort')) {
    button.addEventListener('click', () => sortBy(Number(button.dataset.column)));
  }

  // The term base's order, and no order kept for the rows that go.
  function clear() {
    sorted.clear();
    view.sortColumn = -1;
    view.descending = false;
    view.order = null;
    for (const header of headers) header.setAttribute('aria-sort', 'none');
  }

  return { clear };
})();
