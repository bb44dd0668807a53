// The conversion of a file: its workers (workers.js) given the file and the choices, the
// progress shown while they convert, out.txt's rows and the core's messages gathered as they
// come, and the result shown at the end (report.js).
const conversion = (() => {
  const work = $('work');
  const progress = $('progress');
  const progressLabel = $('progress-label');
  const progressText = $('progress-text');
  // With #timing in its address the page asks the converting worker where the time went, and
  // shows it in the status's data-timing (bench/web_page.py).
  const timing = location.hash === '#timing';
  // The room first made for out.txt's row ends, and for its bytes: about the share of the
  // term base's size that out.txt is likely to be, and no less than the least.
  const firstEndsRoom = 1 << 14;
  const likelyShareOfFile = 1 / 4;
  const leastBytesRoom = 1 << 20;

  // The workers of the conversion under way, and the file whose result is shown (or under
  // way).
  let running = null;
  let current = null;
  let ended = () => {};

  function showProgress(file, done) {
    progressLabel.textContent = words.say('webSayReading', file.name);
    progress.max = Math.max(file.size, 1);
    progress.value = Math.min(done, file.size);
    progressText.textContent = words.say('webSayProgress', Math.min(done, file.size), file.size);
  }

  // array when it has room for needed elements, else a larger one of its kind holding its
  // first used elements.
  function withRoom(array, used, needed) {
    if (needed <= array.length) return array;
    const larger = new array.constructor(Math.max(needed, array.length * 2));
    larger.set(array.subarray(0, used));
    return larger;
  }

  // out.txt's blocks as they come: each a Blob at once, which the browser holds, and copied
  // into one array for the grid and the search, grown when out.txt is larger than it was
  // likely to be; both overlap the conversion of the rest.
  function gatherRows(file) {
    const blobs = [];
    const likely = Math.ceil(file.size * likelyShareOfFile);
    let bytes = new Uint8Array(Math.max(leastBytesRoom, likely));
    let size = 0;
    let ends = new Float64Array(firstEndsRoom);
    let endCount = 0;
    return {
      addBlock(buffer) {
        const block = new Uint8Array(buffer);
        blobs.push(new Blob([block]));
        bytes = withRoom(bytes, size, size + block.length);
        bytes.set(block, size);
        size += block.length;
      },
      addEnds(more) {
        ends = withRoom(ends, endCount, endCount + more.length);
        ends.set(more, endCount);
        endCount += more.length;
      },
      // The rows gathered, into result.
      keep(result) {
        result.bytes = bytes.subarray(0, size);
        result.ends = ends.subarray(0, endCount);
        result.glossary = new Blob(blobs, { type: 'text/plain;charset=utf-8' });
      },
    };
  }

  // The conversion by the workers taken ends with result: shown, the workers ended, and the
  // page told.
  function finish(taken, file, result, startedAt) {
    work.hidden = true;
    report.show(file, result, startedAt);
    workers.end(taken);
    if (running === taken) running = null;
    ended(file, result);
  }

  // What the converting worker posts, as it comes.
  function listen(taken, file, startedAt) {
    const rows = gatherRows(file);
    const result = outcome.begun();
    const stopped = (reason) => {
      outcome.stopped(result, file.name, reason);
      finish(taken, file, result, startedAt);
    };
    taken.converter.onmessage = ({ data }) => {
      if (running !== taken) return;
      switch (data.kind) {
        case 'rows':
          rows.addBlock(data.bytes);
          break;
        case 'ends':
          rows.addEnds(data.ends);
          break;
        case 'progress':
          showProgress(file, data.done);
          break;
        case 'facts':
          result.facts = data;
          break;
        case 'message':
          outcome.add(result, data);
          break;
        case 'crash':
          stopped(data.reason);
          break;
        case 'done':
          outcome.end(result, data);
          // Where the page's own time went, after the conversion: from choosing the file to
          // the end's coming, and to the glossary and the rows being ready.
          if (result.timing) result.timing.came = performance.now() - startedAt;
          if (result.keepsRows) {
            rows.keep(result);
            if (result.timing) result.timing.kept = performance.now() - startedAt;
          }
          finish(taken, file, result, startedAt);
          break;
      }
    };
    taken.converter.onerror = (event) => {
      event.preventDefault();
      if (running === taken) stopped(event.message);
    };
    // The conversion waits for the reading worker's slices: its fault ends the conversion.
    if (taken.reading) taken.reading.onerror = taken.converter.onerror;
  }

  // The file and the choices to the workers taken; the reading worker's slices go to the
  // converting one through a channel of their own.
  function post(taken, file) {
    const message = { file, choice: choices.asked(), timing };
    if (!taken.reading) {
      taken.converter.postMessage(message);
      return;
    }
    const channel = new MessageChannel();
    taken.reading.postMessage({ file, port: channel.port1 }, [channel.port1]);
    message.port = channel.port2;
    taken.converter.postMessage(message, [channel.port2]);
  }

  function convertNow(file) {
    if (running) workers.stop(running);
    current = file;
    report.clear();
    work.hidden = false;
    showProgress(file, 0);
    const startedAt = performance.now();
    const taken = workers.take();
    running = taken;
    listen(taken, file, startedAt);
    post(taken, file);
  }

  // file converted with the choices made, once the core is ready; a conversion under way
  // gives way to it.
  function convert(file) {
    words.compiled.then(() => convertNow(file), () => {});
  }

  return {
    convert,
    // The file whose result is shown or under way, or null.
    current: () => current,
    // ended(file, result) after each conversion's result is shown.
    whenEnded(then) {
      ended = then;
    },
  };
})();
