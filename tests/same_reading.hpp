#pragma once

// Reading a document in pieces on several threads must give what one pass gives: the same
// tree, field by field, the same outcome, and the same facts for the warnings after the rows.

#include "reading/reading.hpp"
#include "termbase/glossary.hpp"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

// Reads xml as settings say, from a copy of which every part is overwritten as soon as the
// reading gives it back as parsed, and with every buffer of the reading overwritten as it goes
// back to its pool: a reading that looked at such a part again would read other bytes, and
// give another tree or outcome.
inline ReadOutcome readGuarded(std::string_view xml, Martif& martif, ReadSettings settings) {
  settings.probes.scribble = true;
  std::string copy(xml);
  size_t overwritten = 0;
  settings.probes.parsed = [&](std::string_view parsed) {
    ASSERT_EQ(parsed.data(), copy.data());
    ASSERT_LE(parsed.size(), copy.size());
    if (parsed.size() > overwritten) {
      std::memset(copy.data() + overwritten, '<', parsed.size() - overwritten);
      overwritten = parsed.size();
    }
  };
  return readMartif(copy, martif, settings);
}

// The facts one pass finds in xml, read with choice.
inline std::string factsInOnePass(std::string_view xml, const RowChoice& choice = {}) {
  Martif m;
  EntryFacts facts;
  ReadSettings settings;
  settings.facts = &facts;
  settings.choice = choice;
  readMartif(xml, m, settings);
  return dump(facts);
}

// Reads xml with several threads and piece sizes, down to a piece an entry, on this thread
// alone too, and in chunks down to a byte, and expects what one pass gave: oneDump and
// oneOutcome, and the same facts; every reading with choice.
inline void expectSameInPieces(std::string_view xml, const std::string& oneDump,
                               const ReadOutcome& oneOutcome, const RowChoice& choice = {}) {
  const std::string oneFacts = factsInOnePass(xml, choice);
  for (const size_t chunk : {size_t{1}, size_t{7}, size_t{64}, size_t{4096}, size_t{1} << 20})
    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE("chunks of " + std::to_string(chunk) + ", threads " + std::to_string(threads));
      Martif m;
      ReadSettings settings;
      settings.choice = choice;
      settings.threads = threads;
      settings.pieceSize = threads == 1 ? settings.pieceSize : 40;
      settings.chunks.chunk = chunk;
      settings.chunks.carry = std::min<size_t>(chunk, 64);
      EntryFacts facts;
      settings.facts = &facts;
      const ReadOutcome r = readGuarded(xml, m, settings);
      EXPECT_EQ(dump(r), dump(oneOutcome));
      EXPECT_EQ(dump(m), oneDump);
      EXPECT_EQ(dump(facts), oneFacts);
    }
  for (const unsigned threads : {1u, 2u, 4u, 8u, 16u})
    for (const size_t pieceSize : {size_t{1}, size_t{40}, size_t{1000}, xml.size() / 3 + 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " +
                   std::to_string(pieceSize));
      Martif m;
      ReadSettings settings;
      settings.choice = choice;
      settings.threads = threads;
      settings.pieceSize = pieceSize;
      EntryFacts facts;
      settings.facts = &facts;
      const ReadOutcome r = readGuarded(xml, m, settings);
      EXPECT_EQ(dump(r), dump(oneOutcome));
      EXPECT_EQ(dump(m), oneDump);
      EXPECT_EQ(dump(facts), oneFacts);
    }
}

// What a reading of a document gave: the outcome, the records, the facts and the rows.
struct RowsReading {
  ReadOutcome outcome;
  Martif martif;
  EntryFacts facts;
  std::string rows;
};

// Reads doc in one pass with choice, and expects the same of every other reading: expat
// alone, pieces, threads, chunks down to a byte.
inline RowsReading readEveryWay(const std::string& doc, const RowChoice& choice = {}) {
  RowsReading r;
  ReadSettings settings;
  settings.facts = &r.facts;
  settings.choice = choice;
  r.outcome = readMartif(doc, r.martif, settings);
  for (const TermEntry& entry : r.martif.MartifText.MartifBody.TermEntries)
    appendRow(r.rows, entry);
  ReadSettings expatOnly = settings;
  expatOnly.probes.reader = Reader::ExpatOnly;
  EntryFacts expatFacts;
  expatOnly.facts = &expatFacts;
  Martif byExpat;
  EXPECT_EQ(dump(readMartif(doc, byExpat, expatOnly)), dump(r.outcome));
  EXPECT_EQ(dump(byExpat), dump(r.martif));
  EXPECT_EQ(dump(expatFacts), dump(r.facts));
  expectSameInPieces(doc, dump(r.martif), r.outcome, choice);
  return r;
}

// A term base whose body holds entries, the first on line 5.
inline std::string termBaseOf(const std::string& entries) {
  return "<?xml version=\"1.0\"?>\n<martif>\n<text>\n<body>\n" + entries +
         "</body>\n</text>\n</martif>\n";
}
