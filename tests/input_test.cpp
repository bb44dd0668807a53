// The input as it is pulled from a file through the platform layer, while another writer changes
// the file.

#include "platform/platform.hpp"
#include "reading/reading.hpp"
#include "scratch.hpp"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;
using namespace tbx2glossary::platform;

namespace {

// A term base file read through the platform layer, cut or grown by another writer at a
// given point of the reading.
struct ChangingFile {
  SystemFile file;
  std::filesystem::path path;
  std::size_t changeAt = 0;
  std::function<void()> change;
  std::string delivered; // every byte the reading was given
};

Pulled pullChangingFile(void* context, char* buffer, std::size_t capacity) {
  ChangingFile& f = *static_cast<ChangingFile*>(context);
  if (f.change && f.delivered.size() >= f.changeAt) {
    f.change();
    f.change = nullptr;
  }
  Pulled pulled;
  pulled.error = readInput(f.file, buffer, std::min<std::size_t>(capacity, 100), pulled.bytes).code;
  f.delivered.append(buffer, pulled.bytes);
  return pulled;
}

std::string termBase(int entries) {
  std::string doc = "<?xml version=\"1.0\"?>\n<martif type=\"TBX\"><text><body>\n";
  for (int i = 0; i < entries; ++i)
    doc += "<termEntry id=\"e" + std::to_string(i) +
           "\"><langSet xml:lang=\"en\"><ntig><termGrp><term>t" + std::to_string(i) +
           "</term></termGrp></ntig></langSet></termEntry>\n";
  return doc + "</body></text></martif>\n";
}

// A file cut short while it is read is read as far as the reads go, and fails as the document
// cut there does; one that grows is read on to its new end. Neither crashes nor hangs, on one
// thread and on two.
TEST(Streaming, AFileCutOrGrownWhileReadIsReadAsFarAsTheReadsGo) {
  const std::filesystem::path dir = makeScratchDirectory("input_test");
  const std::string doc = termBase(300);
  const std::size_t half = doc.size() / 2;
  for (const unsigned threads : {1u, 2u})
    for (const bool grow : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (grow ? " threads, grown" : " threads, cut"));
      ChangingFile f;
      f.path = dir / "in.tbx";
      std::ofstream(f.path, std::ios::binary) << (grow ? doc.substr(0, half) : doc);
      f.changeAt = half / 2;
      f.change = [&] {
        if (grow)
          std::ofstream(f.path, std::ios::binary | std::ios::app) << doc.substr(half);
        else
          std::filesystem::resize_file(f.path, half / 4);
      };
      std::uint64_t size = 0;
      ASSERT_EQ(openInput(utf8(f.path).c_str(), f.file, size).code, 0);
      ReadSettings settings;
      settings.threads = threads;
      settings.pieceSize = 500;
      settings.chunks.chunk = 64;
      settings.probes.scribble = true;
      Martif martif;
      std::vector<TermEntry> entries;
      int sourceError = 0;
      const ReadOutcome outcome =
          readTermBase({pullChangingFile, &f}, martif,
                       {[](void* to, std::vector<TermEntry>& taken) {
                          for (TermEntry& entry : taken)
                            static_cast<std::vector<TermEntry>*>(to)->push_back(std::move(entry));
                        },
                        &entries},
                       settings, sourceError);
      EXPECT_EQ(closeFile(f.file).code, 0);
      EXPECT_EQ(sourceError, 0);
      EXPECT_EQ(f.delivered, grow ? doc : doc.substr(0, f.delivered.size()));
      Martif want;
      const ReadOutcome wanted = readMartif(f.delivered, want);
      EXPECT_EQ(outcome.ok(), grow);
      EXPECT_EQ(outcome.ok(), wanted.ok());
      EXPECT_EQ(outcome.line, wanted.line);
      EXPECT_EQ(outcome.column, wanted.column);
      EXPECT_EQ(dump(outcome.fault), dump(wanted.fault));
      EXPECT_EQ(entries.size(), want.MartifText.MartifBody.TermEntries.size());
      EXPECT_EQ(entries.size(), grow ? 300u : entries.size());
    }
  std::filesystem::remove_all(dir);
}

} // namespace
