// A conversion's result as the page takes it from the converting worker (converter.js): the
// core's messages as they come, its status and the rows' count at the end, and the failed
// result of a conversion whose worker stopped. This is the one place of the page that knows
// how the core's statuses, messages' kinds and warnings' topics cross: as the core's numbers, named by the table
// the core gives (words.names); the rest hands them back to the core's words as they are.
const outcome = {
  // A conversion begun: no message yet, no facts.
  begun() {
    return { messages: [], facts: null };
  },

  // A message of the core's, as the worker posts it.
  add(result, { messageKind, messageTopic, text }) {
    result.messages.push({ kind: messageKind, topic: messageTopic, text });
  },

  // The end, as the worker posts it: the status, whether the rows are kept and how many
  // there are; with #timing, where the time went and the memory held.
  end(result, { status, keepsRows, rows, timing, memory }) {
    Object.assign(result, { status, keepsRows, rows, timing, memory });
  },

  // The end of a conversion whose worker stopped for reason: the core tells it (a failure,
  // and no rows) as the worker tells an end.
  stopped(result, fileName, reason) {
    words.tell(result, 'webStopped', fileName, reason);
  },

  isFailure(kind) {
    return words.names.messageKinds[kind] === 'failure';
  },

  // A warning, which may hold a choice of the page's.
  isWarning(kind) {
    return words.names.messageKinds[kind] === 'warning';
  },

  // The failure's message, or undefined when the conversion did not fail.
  failureOf(result) {
    return result.messages.find(({ kind }) => outcome.isFailure(kind));
  },

  // The status as the page's status line holds it (data-state), for the tests and the
  // benchmark.
  stateName(status) {
    return words.names.statuses[status];
  },

  // The name of a warning's topic: that of the choice that answers it (choices.js).
  topicName(topic) {
    return words.names.messageTopics[topic];
  },

  // The words of a message's kind, shown before its text.
  kindName(kind) {
    return words.names.messageKinds[kind];
  },

  // The class of a message's item (page.css).
  kindClass(kind) {
    return words.names.messageKinds[kind];
  },
};
