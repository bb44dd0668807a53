// What every part of the page's script uses: its elements by id, and out.txt's bytes read as
// UTF-8.
const $ = (id) => document.getElementById(id);
const utf8 = new TextDecoder();
