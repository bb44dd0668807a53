// Memory that runs out at any allocation while a document is read, the records' or the XML
// parser's, in one pass or in pieces: the reading ends with "out of memory" and no position,
// or, where only a piece nobody needs lost its memory, as if nothing had happened. Never a
// crash, a sanitizer report or an entry half read.

#include "reading/reading.hpp"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

// Allocations left before one fails; negative: none fails.
std::atomic<long> allocationsLeft{-1};
std::atomic<bool> oneFailed{false};

bool failsNow() {
  if (allocationsLeft.load(std::memory_order_relaxed) < 0 || allocationsLeft.fetch_sub(1) != 0)
    return false;
  oneFailed = true;
  return true;
}

void* allocateOrNull(std::size_t size) {
  return failsNow() ? nullptr : std::malloc(size ? size : 1);
}

void* allocate(std::size_t size) {
  if (void* p = allocateOrNull(size))
    return p;
  throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::string entries(int count) {
  std::string doc;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    doc += "<termEntry id='e" + n + "'><langSet xml:lang='en'><descripGrp><descrip>d" + n +
           "</descrip></descripGrp><ntig><termGrp><term>t" + n + "</term><termNote>n" + n +
           "</termNote></termGrp></ntig></langSet><langSet/></termEntry>\n";
  }
  return doc;
}

TEST(OutOfMemory, AnyAllocationThatFailsEndsTheReadingCleanly) {
  const std::string docs[] = {
      "<martif/>",
      "<martif><text><body><termEntry><langSet/></termEntry></body></text></martif>",
      "<?xml version='1.0'?><!DOCTYPE martif [<!ENTITY e 'x'>]>\n<martif type='TBX'>"
      "<martifHeader>h</martifHeader><text><body>" +
          entries(6) + "</body></text></martif>",
      "<martif><text><body>" + entries(4) + "<x>" + entries(3) + "</x>" + entries(3) +
          "</body></text>",
  };
  ReadSettings onePass, twoThreads, fourThreads;
  twoThreads.threads = 2;
  twoThreads.pieceSize = 1;
  fourThreads.threads = 4;
  fourThreads.pieceSize = 64;
  for (const std::string& doc : docs)
    for (const ReadSettings* settings : {&onePass, &twoThreads, &fourThreads}) {
      SCOPED_TRACE(doc.substr(0, 60) + ", " + std::to_string(settings->threads) + " threads");
      Martif whole;
      const ReadOutcome wholeOutcome = readMartif(doc, whole, *settings);
      const std::vector<TermEntry>& all = whole.MartifText.MartifBody.TermEntries;
      for (long n = 0;; ++n) {
        Martif m;
        oneFailed = false;
        allocationsLeft = n;
        const ReadOutcome outcome = readMartif(doc, m, *settings);
        allocationsLeft = -1;
        if (!oneFailed) {
          EXPECT_EQ(dump(outcome) + dump(m), dump(wholeOutcome) + dump(whole));
          break;
        }
        SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
        if (outcome.ended != Ended::outOfMemory) {
          // Only a piece that nobody needed ran out.
          EXPECT_EQ(dump(outcome) + dump(m), dump(wholeOutcome) + dump(whole));
          continue;
        }
        EXPECT_EQ(outcome.fault.kind, FaultKind::None);
        EXPECT_EQ(outcome.line + outcome.column, 0u);
        // Every entry kept is whole.
        const std::vector<TermEntry>& kept = m.MartifText.MartifBody.TermEntries;
        ASSERT_LE(kept.size(), all.size());
        for (size_t i = 0; i < kept.size(); ++i) {
          std::string a, b;
          dumpEntry(a, kept[i]);
          dumpEntry(b, all[i]);
          EXPECT_EQ(a, b) << "entry " << i;
        }
      }
    }
}

} // namespace
