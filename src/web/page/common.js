// What every part of the page's script uses: its elements by id, out.txt's bytes read as
// UTF-8, and its fields.
const $ = (id) => document.getElementById(id);
const utf8 = new TextDecoder();

// The fields of a row of out.txt, parted by tabs: the source term, its note, its definition
// and the target term, the last.
const fieldCount = 4;
const lastField = fieldCount - 1;
const isTermField = (field) => field === 0 || field === lastField;
