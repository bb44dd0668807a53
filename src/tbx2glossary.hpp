#pragma once

// The conversion core as the front ends see it: a term base's bytes in (a ByteSource), its
// glossary rows, the facts behind the warnings and a typed outcome out, and every word a front
// end shows. The console program and the page include this header alone.

#include "reading/outcome/messages.hpp"
#include "reading/outcome/report.hpp"
#include "reading/outcome/summary.hpp"
#include "reading/reading.hpp"
#include "termbase/glossary.hpp"
#include "termbase/row_store.hpp"

namespace tbx2glossary {

// Reading a term base.
using ::ByteSource;
using ::ConversionAdvice;
using ::EntrySink;
using ::Pulled;
using ::ReadSettings;
using ::readTermBase;
using ::RowChoice;
using ::settingsFor;

// What a reading came to, and what a run then reports.
using ::ColumnLanguages;
using ::Ended;
using ::EntryFacts;
using ::LanguageCount;
using ::Languages;
using ::LikelyCause;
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
using ::readFailure;
using ::RowsKept;
using ::rowsKept;
using ::sizeInWords;
using ::standardOutputFailure;
using ::startNotice;

// The page's words around a conversion.
using ::convertedSummary;
using ::countInWords;
using ::failedSummary;
using ::glossaryFileName;
using ::partialSummary;
using ::progressInWords;
using ::readingLabel;
using ::rowsInWords;
using ::rowsShownInWords;
using ::saveLabel;
using ::saveNote;
using ::stoppedFailure;
using ::unreadableFailure;
using ::warningsInWords;

} // namespace tbx2glossary
