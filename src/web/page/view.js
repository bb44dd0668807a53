// The glossary shown: out.txt's bytes, where each row ends, and which rows are shown in which
// order. Rows are numbered in the term base's order; what is shown is a list of them (null:
// all, in that order), made from the sort's order, the search's matches and the filter.

// The fields of a row of out.txt, parted by tabs: the source term, its note, its definition
// and the target term, the last.
const fieldCount = 4;
const lastField = fieldCount - 1;
const isTermField = (field) => field === 0 || field === lastField;
const tabByte = 0x09;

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

  // The rows of a result, or none.
  hold(bytes, ends, rows) {
    view.bytes = bytes;
    view.ends = ends;
    view.rows = Math.min(rows, ends.length);
    view.matches = null;
    view.shown = null;
    view.active = 0;
    view.anchor = -1;
  },

  shownRows() {
    return view.shown ? view.shownCount : view.rows;
  },

  rowAt(index) {
    return view.shown ? view.shown[index] : index;
  },

  rowFrom(row) {
    return row === 0 ? 0 : view.ends[row - 1];
  },

  // The fields of row, a field's own tabs left in the last.
  rowFields(row) {
    const text = utf8.decode(view.bytes.subarray(view.rowFrom(row), view.ends[row] - 1));
    const fields = text.split('\t');
    if (fields.length > fieldCount) {
      fields.splice(lastField, fields.length - lastField, fields.slice(lastField).join('\t'));
    }
    while (fields.length < fieldCount) fields.push('');
    return fields;
  },

  // Whether row has a source and a target term: its first byte and the one before its LF are
  // not the tabs that end and begin those fields.
  hasBothTerms(row) {
    const from = view.rowFrom(row);
    const last = view.ends[row] - 2;
    return view.bytes[from] !== tabByte && view.bytes[last] !== tabByte && last >= from;
  },

  // The rows shown, from the sort's order, the search's matches and, where filter, only the
  // rows with both terms.
  makeShown(filter) {
    if (!view.order && !view.matches && !filter) {
      view.shown = null;
      view.shownCount = 0;
      return;
    }
    const matches = view.matches ? view.matches.subarray(0, view.matchCount) : null;
    const kept = (row) => !filter || view.hasBothTerms(row);
    let out;
    let count = 0;
    if (!view.order) {
      const n = matches ? matches.length : view.rows;
      out = new Uint32Array(n);
      for (let i = 0; i < n; ++i) {
        const row = matches ? matches[i] : i;
        if (kept(row)) out[count++] = row;
      }
    } else {
      let found = null;
      if (matches) {
        found = new Uint8Array(view.rows);
        for (let i = 0; i < matches.length; ++i) found[matches[i]] = 1;
      }
      const order = view.order;
      out = new Uint32Array(found ? matches.length : view.rows);
      for (let i = 0; i < order.length; ++i) {
        const row = order[i];
        if ((!found || found[row]) && kept(row)) out[count++] = row;
      }
    }
    view.shown = out;
    view.shownCount = count;
  },

  // The rows shown from the place first to the place last, as out.txt writes them (each
  // row's bytes with its LF): runs of rows that follow each other in out.txt go as one piece.
  shownPieces(first, last) {
    const pieces = [];
    let i = first;
    while (i <= last) {
      const from = view.rowAt(i);
      let to = from;
      while (i < last && view.rowAt(i + 1) === to + 1) {
        ++to;
        ++i;
      }
      pieces.push(view.bytes.subarray(view.rowFrom(from), view.ends[to]));
      ++i;
    }
    return pieces;
  },
};
