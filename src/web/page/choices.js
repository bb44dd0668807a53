// The page's own choices, each with its control, the storage key it is remembered under
// (null: a choice for one file only; its name is the topic of the warnings it answers: the
// choice goes into the first warning of that topic, else below the messages), when
// it is offered, when the facts of a file call for the value remembered, and how it is read
// and set. A choice remembered is taken again for the next file whose facts call for it:
// that file is converted first as the program converts it, then again with the choice. Off
// (the value set(null) gives), each leaves the rows the program's.
const choices = (() => {
  const waiting = $('choices');
  const note = $('choices-note');
  const termsInTig = $('terms-in-tig');
  const termTaken = $('term-taken');
  const definitionElsewhere = $('definition-elsewhere');
  const noteType = $('note-type');
  const sourceLanguage = $('source-language');
  const targetLanguage = $('target-language');
  const columnLanguages = [$('source-column'), $('target-column')];

  // The options of select: the first (none chosen) and one for each of values, the value
  // chosen kept where it is among them.
  function offer(select, values) {
    const value = select.value;
    while (select.options.length > 1) select.remove(1);
    for (const item of values) select.add(new Option(item, item));
    select.value = values.includes(value) ? value : '';
  }

  const table = [
    {
      name: 'termsInTig',
      control: $('tig-choice'),
      inputs: [termsInTig],
      storage: 'tbx2glossary.termsInTig',
      offered: (facts) => facts.termsInTig || termsInTig.checked,
      calledFor: (facts) => facts.termsInTig,
      get: () => termsInTig.checked,
      set: (value) => {
        termsInTig.checked = value === true;
      },
      prepare() {},
    },
    {
      name: 'term',
      control: $('term-choice'),
      inputs: [termTaken],
      storage: 'tbx2glossary.termChoice',
      offered: (facts) => facts.severalTerms || termTaken.value !== 'last',
      calledFor: (facts) => facts.severalTerms,
      get: () => termTaken.value,
      set: (value) => {
        termTaken.value = value === 'first' || value === 'preferred' ? value : 'last';
      },
      prepare() {},
    },
    {
      name: 'definitionElsewhere',
      control: $('definition-choice'),
      inputs: [definitionElsewhere],
      storage: 'tbx2glossary.definitionElsewhere',
      offered: (facts) => facts.definitionElsewhere || definitionElsewhere.checked,
      calledFor: (facts) => facts.definitionElsewhere,
      get: () => definitionElsewhere.checked,
      set: (value) => {
        definitionElsewhere.checked = value === true;
      },
      prepare() {},
    },
    {
      name: 'noteType',
      control: $('note-choice'),
      inputs: [noteType],
      storage: 'tbx2glossary.noteType',
      offered: (facts) => facts.mixedNotes || noteType.value !== '',
      // A type remembered is taken where the file's notes mix types and this is one of them.
      calledFor: (facts, value) => facts.mixedNotes &&
        (value === undefined || facts.noteTypes.includes(value)),
      get: () => noteType.value,
      set: (value) => {
        const type = typeof value === 'string' ? value : '';
        if (type !== '' && ![...noteType.options].some((option) => option.value === type)) {
          noteType.add(new Option(type, type));
        }
        noteType.value = type;
      },
      prepare(facts) {
        offer(noteType, facts.noteTypes);
      },
    },
    {
      name: 'languages',
      control: $('language-choice'),
      inputs: [sourceLanguage, targetLanguage],
      storage: null,
      offered: (facts) => {
        const chosen = sourceLanguage.value !== '' || targetLanguage.value !== '';
        const mixed = facts.columns.some((language) => language === '') &&
          facts.languages.length > 1;
        return facts.languages.length > 2 || mixed || chosen;
      },
      calledFor: () => false,
      get: () => ({ source: sourceLanguage.value, target: targetLanguage.value }),
      set: (value) => {
        sourceLanguage.value = (value && value.source) || '';
        targetLanguage.value = (value && value.target) || '';
      },
      prepare(facts) {
        offer(sourceLanguage, facts.languages);
        offer(targetLanguage, facts.languages);
      },
    },
  ];

  // What the page remembers from one file to the next: in the browser's storage where it may
  // keep it (a page opened from disk may be refused it), else for as long as the page is open.
  const remembered = new Map();
  function recall(key) {
    try {
      const value = window.localStorage.getItem(key);
      if (value !== null) return JSON.parse(value);
    } catch (error) {
      // No storage: what this page kept.
    }
    return remembered.has(key) ? remembered.get(key) : null;
  }
  function remember(key, value) {
    remembered.set(key, value);
    try {
      window.localStorage.setItem(key, JSON.stringify(value));
    } catch (error) {
      // Kept for as long as the page is open.
    }
  }

  // The choices back where they wait, out of the messages about to go.
  function gather() {
    for (const choice of table) {
      choice.control.hidden = true;
      waiting.append(choice.control);
    }
    waiting.hidden = true;
  }

  // The choices the page offers, where the facts show they matter, each in the slot of its
  // warning (warnings: the topic and the slot of each), else below the messages; and the
  // languages of the columns over them.
  function show(facts, warnings) {
    let below = false;
    for (const choice of table) {
      if (!choice.offered(facts)) continue;
      choice.prepare(facts);
      choice.control.hidden = false;
      // What choosing changes, where the note below the messages is not in view.
      choice.control.title = note.textContent.replace(/\s+/g, ' ').trim();
      const warning = warnings.find(({ topic }) => outcome.topicName(topic) === choice.name);
      if (warning) {
        warning.slot.append(choice.control);
      } else {
        waiting.append(choice.control);
        below = true;
      }
    }
    waiting.hidden = !below;
    facts.columns.forEach((language, i) => {
      columnLanguages[i].textContent = language;
      columnLanguages[i].hidden = language === '';
    });
  }

  // A new file starts as the program reads it: the languages are its own, and a choice
  // remembered is taken again once its facts call for it.
  function clear() {
    for (const choice of table) choice.set(null);
  }

  // The choices remembered that the facts of a file call for, set where they differ from the
  // choices made: whether any was.
  function takeRemembered(facts) {
    let changed = false;
    for (const choice of table) {
      if (!choice.storage) continue;
      const value = recall(choice.storage);
      if (value === null || !choice.calledFor(facts, value)) continue;
      if (JSON.stringify(value) === JSON.stringify(choice.get())) continue;
      choice.set(value);
      changed = true;
    }
    return changed;
  }

  // A choice changed: remembered where it is, and then changed().
  function whenChanged(changed) {
    for (const choice of table) {
      for (const control of choice.inputs) {
        control.addEventListener('change', () => {
          if (choice.storage) remember(choice.storage, choice.get());
          changed();
        });
      }
    }
  }

  // The choices as the converting worker takes them (converter.js).
  function asked() {
    return {
      termsInTig: termsInTig.checked,
      sourceLanguage: sourceLanguage.value,
      targetLanguage: targetLanguage.value,
      termChoice: termNumber(),
      definitionElsewhere: definitionElsewhere.checked,
      noteType: noteType.value,
    };
  }

  // The term taken, as the core numbers it (webSayNames).
  const termNumber = () => Math.max(0, words.names.termChoices.indexOf(termTaken.value));

  // The choices as webSayFileName takes them for the name of a saved file, after the name
  // and the status: the languages of the columns where one was chosen (else empty), given
  // the columns' own (facts, or null), then the terms in <tig>, the term, the definition
  // elsewhere and the note's type.
  function forFileName(facts) {
    let source = '';
    let target = '';
    if (sourceLanguage.value !== '' || targetLanguage.value !== '') {
      const columns = facts ? facts.columns : ['', ''];
      source = sourceLanguage.value || columns[0];
      target = targetLanguage.value || columns[1];
    }
    return [source, target, termsInTig.checked ? 1 : 0, termNumber(),
            definitionElsewhere.checked ? 1 : 0, noteType.value];
  }

  return { gather, show, clear, takeRemembered, whenChanged, asked, forFileName };
})();
