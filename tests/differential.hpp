#pragma once

// A document read in pieces, on any number of threads, in chunks and slices of any size, must
// give what one pass gives: the same records, outcome (status, line, column, message) and facts
// for the warnings. Each reading runs on a thread of its own with a time limit, so that a
// reading that hangs fails its test instead of stalling the run.

#include "big_documents.hpp"
#include "reading/reading.hpp"
#include "same_reading.hpp"
#include "termbase/glossary.hpp"
#include "tree_dump.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

// The reading every other is held to: the whole document in one pass, by expat alone.
inline ReadOutcome readByExpatInOnePass(std::string_view data, Martif& martif, EntryFacts& facts,
                                        const RowChoice& choice = {}) {
  ReadSettings settings;
  settings.probes.reader = Reader::ExpatOnly;
  settings.facts = &facts;
  settings.choice = choice;
  return readOnePass(data, martif, settings);
}

namespace differential {

struct Reading {
  ReadOutcome outcome;
  Martif martif;
  EntryFacts facts;
};

// A way of reading, named for messages.
struct Way {
  std::string name;
  ReadSettings settings;
};

// settings in a few words, for a message that has to tell how to read the document again.
inline std::string describe(const ReadSettings& s) {
  const ChunkSizes& c = s.chunks;
  return "threads " + std::to_string(s.threads) + ", pieceSize " + std::to_string(s.pieceSize) +
         ", chunk " + std::to_string(c.chunk) + ", carry " + std::to_string(c.carry) +
         ", expatSlice " + std::to_string(c.expatSlice) + ", expatMost " +
         std::to_string(c.expatMost) +
         (s.probes.reader == Reader::FastThenExpat ? ", fast reader then expat"
          : s.probes.reader == Reader::ExpatOnly   ? ", expat only"
                                                   : ", own reader only");
}

// The one-pass reading of the program's reader, which the pieces are read with.
inline Way ownReaderInOnePass() {
  Way way{"own reader, one pass", {}};
  way.settings.threads = 1;
  way.settings.pieceSize = std::size_t{1} << 40;
  way.settings.probes.reader = Reader::FastThenExpat;
  return way;
}

inline constexpr std::size_t kb = std::size_t{1} << 10;

// The program's ways of reading a document of size bytes on 4, 2 and 1 processors, its reader
// in one pass, and one reading in pieces of up to 64 KB, so that many more of the entry tags
// begin pieces.
inline std::vector<Way> programWays(std::size_t size, big_documents::Dice& dice) {
  std::vector<Way> ways{ownReaderInOnePass()};
  for (const unsigned processors : {4u, 2u, 1u})
    ways.push_back({"the program's sizes on " + std::to_string(processors) + " processors",
                    settingsFor(size, processors)});
  Way smaller{"pieces of up to 64 KB", {}};
  smaller.settings.threads = static_cast<unsigned>(dice.pick({1u, 2u, 4u}));
  smaller.settings.pieceSize = dice.spread(1, 64 * kb);
  smaller.settings.chunks.chunk = dice.spread(64, 64 * kb);
  smaller.settings.chunks.carry = dice.between(16, 64);
  // expat's slices stay large enough that the huge tokens of a big document are not scanned
  // again slice after slice for minutes (smallWays reads small documents with small slices).
  smaller.settings.chunks.expatSlice = dice.spread(64 * kb, 1024 * kb);
  ways.push_back(smaller);
  return ways;
}

// Readings in pieces of 1 byte to a few KB, in chunks of leastChunk bytes to 4 KB, on 16, 8, 4,
// 2 and 1 threads (more threads than processors included), and the program's reader in one pass in
// small chunks. (Chunks of a byte cost about a second a few MB: leastChunk keeps that in bounds for
// big documents.)
inline std::vector<Way> smallWays(big_documents::Dice& dice, std::size_t leastChunk = 1) {
  const auto small = [&](unsigned threads) {
    ReadSettings s;
    s.threads = threads;
    s.pieceSize = dice.spread(1, 4 * kb);
    s.chunks.chunk = dice.spread(leastChunk, 4 * kb);
    s.chunks.carry = dice.between(16, 64);
    // Slices of expat's as small as the chunks only in small documents: expat scans a token
    // left unfinished again with each slice, and a big document's huge tokens in slices of a
    // few KB cost minutes.
    s.chunks.expatSlice =
        leastChunk > 1 ? dice.spread(64 * kb, 1024 * kb) : dice.spread(64, 4 * kb);
    if (leastChunk == 1)
      s.chunks.expatMost = s.chunks.expatSlice * dice.between(2, 8);
    s.probes.reader = dice.percent(80) ? Reader::FastThenExpat : Reader::ExpatOnly;
    return s;
  };
  Way onePass = ownReaderInOnePass();
  onePass.name += " in small chunks";
  onePass.settings.chunks = small(1).chunks;
  std::vector<Way> ways{onePass};
  for (const unsigned threads : {16u, 8u, 4u, 2u, 1u})
    ways.push_back({"small sizes on " + std::to_string(threads) + " threads", small(threads)});
  return ways;
}

// How a reading is told from one that hangs: a hang is a reading that makes no progress (no
// bytes pulled, no piece joined) for stall, whatever the machine's load or size; a reading
// that makes progress may take up to wall, far longer than any reading here should, which
// catches one that keeps pulling and joining without end. A reading in one pass reports no
// progress: it has wall alone. BIG_DOCUMENTS_TIME_LIMIT (seconds) sets stall instead, for slow
// builds (sanitizers, wine).
struct Patience {
  std::chrono::milliseconds stall{30000};
  std::chrono::milliseconds wall{15 * 60 * 1000};
};

inline Patience patience() {
  Patience p;
  if (const char* given = std::getenv("BIG_DOCUMENTS_TIME_LIMIT"); given && *given)
    p.stall = std::chrono::seconds(std::max(1L, std::strtol(given, nullptr, 10)));
  return p;
}

// Readings that did not end in time are left blocked on their threads, holding their document,
// its copy and their records: past this many, or this many bytes of documents, the run ends.
inline constexpr int mostHung = 64;
inline constexpr std::uint64_t mostHungBytes = std::uint64_t{1} << 30;
inline std::atomic<int> hung{0};
inline std::atomic<std::uint64_t> hungBytes{0};

// Reads doc as settings say (in one pass, readByExpatInOnePass with choice, when settings is
// null) on a thread of its own; nothing when it hung (see Patience). A reading given up
// on stays, holding its document, until the run ends; past mostHung of them, or mostHungBytes,
// the run ends at once, with status 1.
inline std::optional<Reading> readWithin(const std::shared_ptr<const std::string>& doc,
                                         const ReadSettings* settings, const Patience& limit,
                                         const std::string& what, const RowChoice& choice = {}) {
  auto reading = std::make_shared<Reading>();
  auto ended = std::make_shared<std::promise<void>>();
  auto steps = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::future<void> done = ended->get_future();
  const std::optional<ReadSettings> how =
      settings ? std::optional<ReadSettings>(*settings) : std::nullopt;
  std::thread thread([doc, how, reading, ended, steps, choice] {
    if (how) {
      ReadSettings s = *how;
      s.facts = &reading->facts;
      s.progress = [steps](std::uint64_t) { steps->fetch_add(1, std::memory_order_relaxed); };
      // Every part of the input is overwritten once the reading is past it, and every buffer
      // as it goes back: a reading that looked at either again would read other bytes.
      reading->outcome = readGuarded(*doc, reading->martif, s);
    } else {
      reading->outcome = readByExpatInOnePass(*doc, reading->martif, reading->facts, choice);
    }
    ended->set_value();
  });
  const auto started = std::chrono::steady_clock::now();
  auto lastStep = started;
  std::uint64_t seen = 0;
  bool hangs = false;
  while (done.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
    const auto now = std::chrono::steady_clock::now();
    if (const std::uint64_t n = steps->load(std::memory_order_relaxed); n != seen) {
      seen = n;
      lastStep = now;
    }
    if ((settings && now - lastStep >= limit.stall) || now - started >= limit.wall) {
      hangs = true;
      break;
    }
  }
  if (hangs) {
    thread.detach();
    hungBytes += 2 * doc->size();
    if (++hung >= mostHung || hungBytes > mostHungBytes) {
      std::fprintf(stderr, "%s: hung, and %d readings have hung: the run stops here\n",
                   what.c_str(), hung.load());
      std::fflush(stderr);
      std::_Exit(1);
    }
    return std::nullopt;
  }
  thread.join();
  return std::move(*reading);
}

// text on one line, cut to a length a message can bear.
inline std::string shortened(std::string text, std::size_t most = 160) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  if (text.size() > most)
    text = text.substr(0, most) + "...";
  return text;
}

// The glossary rows of m's entries, as out.txt holds them.
inline std::string rowsOf(const Martif& m) {
  std::string rows;
  for (const TermEntry& entry : m.MartifText.MartifBody.TermEntries)
    appendRow(rows, entry);
  return rows;
}

// How got differs from onePass, in a few words; empty when it reads the same.
inline std::string differences(const Reading& onePass, const Reading& got) {
  std::string out;
  const std::string want = dump(onePass.outcome), have = dump(got.outcome);
  if (have != want)
    out += "outcome \"" + shortened(have) + "\", one pass \"" + shortened(want) + "\"; ";
  const std::vector<TermEntry>& a = onePass.martif.MartifText.MartifBody.TermEntries;
  const std::vector<TermEntry>& b = got.martif.MartifText.MartifBody.TermEntries;
  if (headOf(got.martif) != headOf(onePass.martif))
    out += "root, header or body differ; ";
  std::size_t first = 0;
  std::string da, db;
  for (; first < std::min(a.size(), b.size()); ++first) {
    da.clear();
    db.clear();
    dumpEntry(da, a[first]);
    dumpEntry(db, b[first]);
    if (da != db)
      break;
  }
  if (first < std::max(a.size(), b.size()))
    out += std::to_string(b.size()) + " entries, one pass " + std::to_string(a.size()) +
           ", the first that differs is entry " + std::to_string(first + 1) + "; ";
  if (dump(got.facts) != dump(onePass.facts))
    out += "facts \"" + dump(got.facts) + "\", one pass \"" + dump(onePass.facts) + "\"; ";
  if (!out.empty())
    out.resize(out.size() - 2);
  return out;
}

// Writes doc to the system's temporary folder as name, to read again; its path.
inline std::filesystem::path keep(const std::string& doc, const std::string& name) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
  return path;
}

// Whatever else a reading must come to: empty when it does, else what it came to instead.
using AlsoCheck = std::function<std::string(const Reading&)>;

// What reading doc in each of ways came to where it did not read as one pass, or not as
// alsoCheck wants (one pass included): a line each, empty when every way agrees. what names
// the document in the message of a reading that hangs. Every way is read with choice.
inline std::vector<std::string> disagreements(const std::shared_ptr<const std::string>& doc,
                                              std::vector<Way> ways, const std::string& what,
                                              const AlsoCheck& alsoCheck = {},
                                              const RowChoice& choice = {}) {
  std::vector<std::string> lines;
  for (Way& way : ways)
    way.settings.choice = choice;
  const Patience limit = patience();
  std::optional<Reading> onePass = readWithin(doc, nullptr, limit, what + ", one pass", choice);
  if (!onePass) {
    lines.push_back("the reading in one pass hung");
    return lines;
  }
  if (alsoCheck)
    if (const std::string d = alsoCheck(*onePass); !d.empty())
      lines.push_back("one pass: " + d);
  for (const Way& way : ways) {
    const std::optional<Reading> got = readWithin(
        doc, &way.settings, limit, what + ", " + way.name + " (" + describe(way.settings) + ")");
    if (!got) {
      lines.push_back(way.name + " (" + describe(way.settings) + "): no progress for " +
                      std::to_string(limit.stall.count()) + " ms");
      // The readings after it would most often hang the same way: each costs a limit.
      break;
    }
    std::string d = differences(*onePass, *got);
    if (alsoCheck)
      if (const std::string also = alsoCheck(*got); !also.empty())
        d += (d.empty() ? "" : "; ") + also;
    if (!d.empty())
      lines.push_back(way.name + " (" + describe(way.settings) + "): " + d);
  }
  return lines;
}

} // namespace differential
