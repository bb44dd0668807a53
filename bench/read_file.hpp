// Reads a whole file into one buffer sized from fstat(), with read().
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

struct FileData {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};

inline FileData read_whole_file(const char* path) {
  int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(path);
    std::exit(2);
  }
  FileData data;
  data.size = static_cast<size_t>(st.st_size);
  data.bytes.reset(new char[data.size]); // left uninitialised: read() fills every byte
  size_t done = 0;
  while (done < data.size) {
    ssize_t got = read(fd, data.bytes.get() + done, data.size - done);
    if (got <= 0) {
      std::perror(path);
      std::exit(2);
    }
    done += static_cast<size_t>(got);
  }
  close(fd);
  return data;
}
