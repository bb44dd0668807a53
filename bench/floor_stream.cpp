// The true floor for a program that streams: read the term base through one 1 MiB buffer used
// again for every read, and touch every byte once. Prints the number of '<' bytes so the scan
// is not dropped.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "MicrosoftTermCollection.tbx";
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    return 2;
  }
  constexpr size_t size = size_t{1} << 20;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
  size_t count = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer.get(), size);
    if (got < 0) {
      std::perror(path);
      return 2;
    }
    if (got == 0)
      break;
    for (ssize_t i = 0; i < got; ++i)
      count += buffer[i] == '<';
  }
  close(fd);
  std::printf("%zu\n", count);
  return 0;
}
