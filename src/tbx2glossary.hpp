#pragma once

// The conversion core as the front ends see it: a term base's bytes in (a ByteSource), its
// glossary rows, the facts behind the warnings and a typed outcome out, and every word a front
// end shows. The console program and the page include this header alone.

#include "reading/outcome/report.hpp"
#include "reading/reading.hpp"
#include "termbase/glossary.hpp"
#include "termbase/row_store.hpp"
#include "words/failures.hpp"
#include "words/notices.hpp"
#include "words/numbers.hpp"
#include "words/page_words.hpp"
#include "words/warnings.hpp"

namespace tbx2glossary {

// Reading a term base.
using ::ByteSource;
using ::EntrySink;
using ::Pulled;
using ::ReadSettings;
using ::readTermBase;
using ::RowChoice;
using ::settingsFor;
using ::SystemKind;

// What a reading came to, and what a run then reports.
using ::ColumnLanguages;
using ::Ended;
using ::EntryFacts;
using ::LanguageCount;
using ::Languages;
using ::MessageKind;
using ::messageKindName;
using ::mostLanguages;
using ::ReadOutcome;
using ::reportRun;
using ::RunMessage;
using ::RunReport;
using ::RunResult;
using ::RunStatus;
using ::statusName;

// The records and the rows.
using ::addRow;
using ::appendRow;
using ::appendRows;
using ::eachRowBlock;
using ::Martif;
using ::RowFields;
using ::rowFields;
using ::RowStore;
using ::TermEntry;

// The words.
using ::argumentsNotice;
using ::closeWindowPrompt;
using ::doneNotice;
using ::FileFailure;
using ::FileNames;
using ::FileProblem;
using ::glossaryFailure;
using ::GlossaryStep;
using ::glossaryWarnings;
using ::inputOpenFailure;
using ::inputReadFailure;
using ::outOfMemoryWhileConverting;
using ::outOfMemoryWhileReading;
using ::pageTigAdvice;
using ::permissionsWords;
using ::readFailure;
using ::RowsKept;
using ::rowsKept;
using ::sizeInWords;
using ::standardOutputFailure;
using ::startNotice;

// The page's words around a conversion.
using ::choicesNote;
using ::convertedSummary;
using ::countInWords;
using ::failedSummary;
using ::glossaryFileName;
using ::partialSummary;
using ::progressInWords;
using ::readingLabel;
using ::retryAdvice;
using ::rowsInWords;
using ::rowsShownInWords;
using ::saveLabel;
using ::saveNote;
using ::stoppedFailure;
using ::unreadableFailure;
using ::warningsInWords;

} // namespace tbx2glossary
