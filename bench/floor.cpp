// Lower bound for the converter: read the term base into memory and touch
// every byte once. Prints the number of '<' bytes so the scan is not dropped.
#include "read_file.hpp"

int main(int argc, char** argv) {
  FileData data = read_whole_file(argc > 1 ? argv[1] : "MicrosoftTermCollection.tbx");
  // Fixed-size blocks give the compiler a known trip count to vectorise at -O2.
  constexpr size_t block = 4096;
  const auto* p = reinterpret_cast<const unsigned char*>(data.bytes.get());
  size_t count = 0, i = 0;
  for (; i + block <= data.size; i += block) {
    unsigned n = 0;
    for (size_t j = 0; j < block; ++j)
      n += p[i + j] == '<';
    count += n;
  }
  for (; i < data.size; ++i)
    count += p[i] == '<';
  std::printf("%zu\n", count);
  return 0;
}
