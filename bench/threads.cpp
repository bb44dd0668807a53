// The reading alone, by thread count and reader: the whole term base in memory, read into
// records with 1, 2 and 4 threads, by the fast reader with expat where it is not sure
// (as the program reads) and by expat alone, in turns, REPEATS times each. Prints the median
// wall and CPU seconds of each, its speed-up over expat alone on one thread, and the share
// of the bytes the fast reader read.
// usage: threads [FILE] [REPEATS]
#include "read_file.hpp"
#include "reading/reading.hpp"
#include "words/fault_words.hpp"

#include <sys/resource.h>

#include <cstdint>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  // The input in memory; the reading copies it chunk by chunk as it would read the file.
  const char* path = argc > 1 ? argv[1] : "MicrosoftTermCollection.tbx";
  const auto readStart = std::chrono::steady_clock::now();
  const FileData file = read_whole_file(path);
  const std::string_view data(file.bytes.get(), file.size);
  // The file into memory (once, from the page cache).
  const double readSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const unsigned counts[] = {1, 2, 4};
  const Reader readers[] = {Reader::FastThenExpat, Reader::ExpatOnly};
  constexpr int rows = 6;
  std::vector<double> wall[rows], cpu[rows];
  double ours[rows] = {};
  for (int r = 0; r < repeats; ++r)
    for (int k = 0; k < rows; ++k) {
      ReadSettings settings = settingsFor(data.size(), counts[k / 2]);
      settings.probes.reader = readers[k % 2];
      ReaderShare share;
      settings.probes.share = &share;
      const double cpu0 = cpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      Martif martif;
      const ReadOutcome outcome = readMartif(data, martif, settings);
      const auto t1 = std::chrono::steady_clock::now();
      // A failing document is timed too: what its failure costs each reader.
      if (!outcome.ok() && r == 0 && k == 0)
        std::printf("the reading fails at %llu:%llu: %s\n", (unsigned long long)outcome.line,
                    (unsigned long long)outcome.column, outcomeWords(outcome).c_str());
      wall[k].push_back(std::chrono::duration<double>(t1 - t0).count());
      cpu[k].push_back(cpuSeconds() - cpu0);
      const double read = double(share.fast + share.expat);
      ours[k] = read > 0 ? 100.0 * double(share.fast) / read : 0.0;
    }
  std::printf("input %.1f MB, %d repeats; in pieces of %.1f MB (1 thread), %.1f MB (2) and %.1f MB "
              "(4)\n",
              double(data.size()) / 1e6, repeats,
              double(settingsFor(data.size(), 1).pieceSize) / 1e6,
              double(settingsFor(data.size(), 2).pieceSize) / 1e6,
              double(settingsFor(data.size(), 4).pieceSize) / 1e6);
  std::printf("the file read into memory as the program reads it: %.3f s\n", readSeconds);
  std::printf("%8s %-14s %9s %8s %7s %9s %7s\n", "threads", "reader", "median s", "MB/s", "cpu s",
              "speed-up", "ours %");
  const double expatOnOne = median(wall[1]);
  for (int k = 0; k < rows; ++k)
    std::printf("%8u %-14s %9.3f %8.1f %7.3f %9.2f %7.1f\n", counts[k / 2],
                k % 2 == 0 ? "ours, expat" : "expat alone", median(wall[k]),
                double(data.size()) / 1e6 / median(wall[k]), median(cpu[k]),
                expatOnOne / median(wall[k]), ours[k]);
  return 0;
}
