// The page: a term base chosen or dropped goes to a worker of its own (the worker's script is
// the page's own text, made into a Blob, so that it runs from disk too); the page shows the
// progress, then the result: the rows, the messages, the first rows, and out.txt to save.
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
  const messages = $('messages');
  const advice = $('advice');
  const saveLine = $('save-line');
  const save = $('save');
  const saveNote = $('save-note');
  const tableBox = $('table-box');
  const tableCaption = $('table-caption');
  const rows = $('rows');

  const workerUrl = URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
  let worker = null;
  let glossaryUrl = null;
  // The workers for the next file, started ahead: the converting one compiles and warms up the
  // core while the file is being chosen (worker.js); the reading one is ready to read.
  let spare = null;
  let spareReading = null;
  function startSpare() {
    const started = new Worker(workerUrl);
    // A worker that failed to start is not used: the file's own worker then tells why.
    started.onerror = (event) => {
      event.preventDefault();
      if (spare === started) spare = null;
    };
    started.postMessage({ warm: true });
    spare = started;
    if (!spareReading) spareReading = new Worker(workerUrl);
  }

  // size as a person reads it: "850 bytes", "12 KB", "2.3 GB", as the program says it.
  function sizeInWords(size) {
    if (size < 1000) return size + ' bytes';
    const units = ['KB', 'MB', 'GB', 'TB', 'PB'];
    let value = size / 1000;
    let unit = 0;
    for (; value >= 999.5 && unit + 1 < units.length; ++unit) value /= 1000;
    return (value < 9.95 ? value.toFixed(1) : value.toFixed(0)) + ' ' + units[unit];
  }

  function plural(n, one, many) {
    return n.toLocaleString('en') + ' ' + (n === 1 ? one : many);
  }

  function clearResult() {
    pending = [];
    resultHeading.hidden = true;
    status.textContent = '';
    messages.replaceChildren();
    messages.hidden = true;
    advice.hidden = true;
    saveLine.hidden = true;
    tableBox.hidden = true;
    rows.replaceChildren();
    if (glossaryUrl) URL.revokeObjectURL(glossaryUrl);
    glossaryUrl = null;
    save.setAttribute('href', '#');
  }

  // The messages of the conversion under way, shown with the result: the live region then
  // announces the outcome and its messages together.
  let pending = [];

  function addMessage(kind, text) {
    pending.push([kind, text]);
  }

  function showMessage(kind, text) {
    const item = document.createElement('li');
    item.className = kind;
    const label = document.createElement('span');
    label.className = 'kind';
    label.textContent = kind === 'failure' ? 'Failure:' : 'Warning:';
    const words = document.createElement('span');
    words.className = 'text';
    words.textContent = text;
    item.append(label, words);
    messages.append(item);
    messages.hidden = false;
  }

  function addRow(fields) {
    const row = document.createElement('tr');
    for (const field of fields) {
      const cell = document.createElement('td');
      cell.textContent = field;
      row.append(cell);
    }
    rows.append(row);
  }

  function showProgress(file, phase, done) {
    progressLabel.textContent =
      (phase === 0 ? 'Loading ' : 'Reading ') + file.name;
    progress.max = Math.max(file.size, 1);
    progress.value = Math.min(done, file.size);
    progressText.textContent = sizeInWords(done) + ' of ' + sizeInWords(file.size);
  }

  function finish(file, result, started) {
    work.hidden = true;
    resultHeading.hidden = false;
    const shown = pending;
    pending = [];
    const seconds = (performance.now() - started) / 1000;
    let summary;
    if (result.status === 0 || result.status === 1) {
      glossaryUrl = URL.createObjectURL(result.glossary);
      save.href = glossaryUrl;
      saveLine.hidden = false;
      if (result.status === 0) {
        save.textContent = 'Save out.txt';
        saveNote.textContent = plural(result.rows, 'row', 'rows') + ', ' +
          sizeInWords(result.glossary.size) + '.';
        summary = 'Converted ' + file.name + ': ' + plural(result.rows, 'row', 'rows') +
          (shown.length ? ', with ' + plural(shown.length, 'warning', 'warnings') + ':' : '.');
      } else {
        save.textContent = 'Save the partial out.txt';
        saveNote.textContent = 'Partial: the ' + plural(result.rows, 'row', 'rows') +
          ' read before the failure, ' + sizeInWords(result.glossary.size) + '.';
        summary = 'The conversion of ' + file.name + ' failed; the ' +
          plural(result.rows, 'row', 'rows') + ' before the failure can be saved as a partial ' +
          'out.txt:';
        advice.textContent = 'To convert the rest, do what the message says, then choose the ' +
          'term base here again.';
        advice.hidden = false;
      }
      if (rows.children.length) {
        tableCaption.textContent = rows.children.length === result.rows
          ? 'All ' + plural(result.rows, 'row', 'rows')
          : 'The first ' + rows.children.length + ' of ' + plural(result.rows, 'row', 'rows');
        tableBox.hidden = false;
      }
    } else {
      summary = 'The conversion of ' + file.name + ' failed; there is no glossary to save:';
    }
    status.textContent = summary;
    for (const [kind, text] of shown) showMessage(kind, text);
    status.dataset.seconds = seconds.toFixed(3);
    if (result.memory) status.dataset.memory = result.memory;
    if (result.timing) status.dataset.timing = JSON.stringify(result.timing);
    status.dataset.state = ['converted', 'partial', 'failed', 'unreadable'][result.status] ||
      'failed';
  }

  function convert(file) {
    if (worker) worker.terminate();
    clearResult();
    work.hidden = false;
    showProgress(file, 0, 0);
    const started = performance.now();
    const current = spare || new Worker(workerUrl);
    worker = current;
    spare = null;
    // Where WebAssembly can wait for a promise, a second worker reads the file's slices ahead
    // while the first converts (worker.js); it ends with the first.
    let reading = null;
    if (typeof WebAssembly.Suspending === 'function' &&
        typeof WebAssembly.promising === 'function') {
      reading = spareReading || new Worker(workerUrl);
    } else if (spareReading) {
      spareReading.terminate();
    }
    spareReading = null;
    const terminate = current.terminate.bind(current);
    current.terminate = () => {
      terminate();
      if (reading) reading.terminate();
    };
    // out.txt's blocks as they come, each a Blob at once: the browser holds them, and making
    // them overlaps the conversion of the rest.
    const parts = [];
    current.onmessage = (event) => {
      const data = event.data;
      switch (data.kind) {
        case 'rows':
          parts.push(new Blob([data.bytes]));
          break;
        case 'progress':
          showProgress(file, data.phase, data.done);
          break;
        case 'row':
          addRow(data.fields);
          break;
        case 'warning':
          addMessage('warning', data.text);
          break;
        case 'failure':
          addMessage('failure', data.text);
          break;
        case 'unreadable':
          addMessage('failure', file.name + ' could not be read (' + data.reason + '): choose ' +
            'it again; if it is being written or copied, wait until that is done.');
          break;
        case 'crash':
          addMessage('failure', 'The conversion of ' + file.name + ' stopped unexpectedly (' +
            data.reason + '): reload the page and choose the file again, or convert it with ' +
            'the tbx2glossary program.');
          finish(file, { status: 2 }, started);
          current.terminate();
          if (!spare) startSpare();
          break;
        case 'done':
          // The rows are out.txt after a conversion or a failure inside the document, and
          // nothing after any other failure.
          data.glossary = data.status <= 1
            ? new Blob(parts, { type: 'text/plain;charset=utf-8' }) : null;
          parts.length = 0;
          finish(file, data, started);
          current.terminate();
          if (worker === current) worker = null;
          if (!spare) startSpare();
          break;
      }
    };
    current.onerror = (event) => {
      event.preventDefault();
      addMessage('failure', 'The conversion of ' + file.name + ' could not start (' +
        event.message + '): reload the page and try again.');
      finish(file, { status: 2 }, started);
      current.terminate();
    };
    // The conversion waits for the reading worker's slices: its fault ends the conversion.
    if (reading) reading.onerror = current.onerror;
    if (reading) {
      const channel = new MessageChannel();
      reading.postMessage({ readAhead: true, file, port: channel.port1 }, [channel.port1]);
      current.postMessage({ file, port: channel.port2 }, [channel.port2]);
    } else {
      current.postMessage({ file });
    }
  }

  startSpare();

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) convert(fileInput.files[0]);
  });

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
    if (files.length) convert(files[0]);
  });
})();
