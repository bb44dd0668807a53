// The result shown: the status line, the messages folded under it (each choice of the page
// inside the warning that calls for it), the line to save out.txt whole or as shown, and the
// rows handed to the grid and the search.
const report = (() => {
  const heading = $('result-heading');
  const lead = $('lead');
  const status = $('status');
  const statusFailure = $('status-failure');
  const messages = $('messages');
  const advice = $('advice');
  const saveLine = $('save-line');
  const save = $('save');
  const saveNote = $('save-note');
  const saveShown = $('save-shown');
  // How long a saved file's address is kept for the download to take it (milliseconds).
  const savedUrlKept = 60000;

  // Conversions finished, for the page's tests (data-runs).
  let runs = 0;
  // out.txt whole, as a Blob; and the result it came from: the file's name, its status and
  // facts, for the names of the files saved.
  let glossary = null;
  let shownResult = null;

  function clear() {
    heading.hidden = true;
    status.textContent = '';
    statusFailure.textContent = '';
    delete status.dataset.state;
    choices.gather();
    messages.replaceChildren();
    messages.hidden = true;
    advice.hidden = true;
    saveLine.hidden = true;
    grid.hide();
    view.hold(new Uint8Array(0), new Float64Array(0), 0);
    sort.clear();
    search.clear();
    glossary = null;
    shownResult = null;
  }

  // A message on one line, opened to its whole words; a failure opened from the start. The
  // slot of the choice a warning calls for.
  function showMessage({ kind, text }) {
    const item = document.createElement('li');
    item.className = outcome.kindClass(kind);
    const folded = document.createElement('details');
    folded.open = outcome.isFailure(kind);
    const summary = document.createElement('summary');
    const label = document.createElement('span');
    label.className = 'kind';
    label.textContent = outcome.kindName(kind);
    const message = document.createElement('span');
    message.className = 'text';
    message.textContent = text;
    summary.append(label, message);
    folded.append(summary);
    const slot = document.createElement('span');
    slot.className = 'choice-slot';
    item.append(folded, slot);
    messages.append(item);
    messages.hidden = false;
    return slot;
  }

  // The name a glossary of the result is saved under: all rows, or those shown.
  function savedName(shownOnly) {
    return words.say('webSayFileName', shownResult.name, shownResult.status,
                     ...choices.forFileName(shownResult.facts),
                     shownOnly ? view.shownRows() : view.rows, view.rows,
                     shownOnly && view.order ? 1 : 0);
  }

  // Saving: a button makes a link to the bytes and follows it.
  function saveBlob(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), savedUrlKept);
  }
  save.addEventListener('click', () => {
    if (glossary) saveBlob(glossary, savedName(false));
  });
  saveShown.addEventListener('click', () => {
    if (!shownResult) return;
    const pieces = view.shownPieces(0, view.shownRows() - 1);
    saveBlob(new Blob(pieces, { type: 'text/plain;charset=utf-8' }), savedName(true));
  });

  // The status line and the messages under it; the slots of the warnings' choices.
  function showStatus(file, result) {
    heading.hidden = false;
    lead.hidden = true;
    document.body.classList.add('viewing');
    status.textContent = words.say('webSaySummary', result.status, file.name, result.rows,
                                   result.messages.length);
    const warnings = [];
    for (const message of result.messages) {
      const slot = showMessage(message);
      if (outcome.isWarning(message.kind)) warnings.push({ topic: message.topic, slot });
    }
    // A failure is announced with the status; the warnings wait in their list.
    const failure = outcome.failureOf(result);
    statusFailure.textContent = failure ? failure.text : '';
    return warnings;
  }

  // The rows kept, to save and in the grid.
  function showRows(file, result, warnings) {
    glossary = result.glossary;
    shownResult = { name: file.name, status: result.status, facts: result.facts };
    saveNote.textContent = words.say('webSaySaveNote', result.status, result.rows,
                                     result.glossary.size);
    saveLine.hidden = false;
    save.dataset.file = savedName(false);
    advice.hidden = !outcome.failureOf(result);
    view.hold(result.bytes, result.ends, result.rows);
    grid.fitColumns();
    search.hold();
    if (result.facts) choices.show(result.facts, warnings);
  }

  // The result of converting file, begun at startedAt.
  function show(file, result, startedAt) {
    const seconds = (performance.now() - startedAt) / 1000;
    const warnings = showStatus(file, result);
    if (result.keepsRows) {
      showRows(file, result, warnings);
      if (result.timing) result.timing.shown = performance.now() - startedAt;
    }
    status.dataset.seconds = seconds.toFixed(3);
    if (result.memory) status.dataset.memory = result.memory;
    if (result.timing) status.dataset.timing = JSON.stringify(result.timing);
    status.dataset.state = outcome.stateName(result.status);
    status.dataset.runs = String(++runs);
  }

  return { clear, show };
})();
