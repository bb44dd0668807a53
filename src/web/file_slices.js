// What the two workers share in reading the chosen file slice by slice (reader.js, and
// converter.js where it reads the file itself): the slices' sizes, a failure in the browser's
// words, and a slice read with FileReaderSync. The page's build puts this script before each
// worker's own.
'use strict';

// Bytes read from the file at once; the first slices are smaller, so that the conversion starts
// sooner.
const sliceSizes = [1 << 20, 4 << 20, 16 << 20];

// The size of the file's slice number n (0 the first).
function sliceSize(n) {
  return sliceSizes[Math.min(n, sliceSizes.length - 1)];
}

// What went wrong, in the browser's words.
function reason(error) {
  return String((error && error.message) || error);
}

// Slice number n of file, from byte at, read with reader (a FileReaderSync): { bytes }, an
// ArrayBuffer that is empty past the end of the file, or { reason } when the browser could not
// read it.
function readSlice(reader, file, at, n) {
  try {
    return { bytes: reader.readAsArrayBuffer(file.slice(at, at + sliceSize(n))) };
  } catch (error) {
    return { reason: reason(error) };
  }
}
