#pragma once

// The real term bases some tests read: the .tbx files in the folder TBX_CORPUS_DIR names. The
// folder is not part of the project; where it is not set, or holds no term base, those tests
// skip.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

// The term bases in the folder TBX_CORPUS_DIR names and below it, of at most most bytes each,
// in a fixed order; none when it is not set.
inline std::vector<std::filesystem::path> corpusTermBases(std::uintmax_t most = std::uintmax_t{64}
                                                                                << 20) {
  std::vector<std::filesystem::path> bases;
  const char* dir = std::getenv("TBX_CORPUS_DIR");
  if (!dir || !*dir)
    return bases;
  for (const auto& file : std::filesystem::recursive_directory_iterator(dir))
    if (file.is_regular_file() && file.path().extension() == ".tbx" && file.file_size() <= most)
      bases.push_back(file.path());
  std::sort(bases.begin(), bases.end());
  return bases;
}

// Said by a test that skips for want of them.
inline const char* const noCorpus = "TBX_CORPUS_DIR names no folder of .tbx term bases";
