// What every part of the page's script uses: its elements by id, and UTF-8 read.
const $ = (id) => document.getElementById(id);
const utf8 = new TextDecoder();
