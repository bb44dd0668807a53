#pragma once

#include <filesystem>
#include <random>
#include <string>

// A new, empty folder in base, named after prefix.
inline std::filesystem::path makeScratchDirectoryIn(const std::filesystem::path& base,
                                                    const std::string& prefix) {
  static std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    const std::filesystem::path dir =
        base / (prefix + "." + std::to_string(random() % 1'000'000'000));
    if (std::filesystem::create_directory(dir))
      return dir;
  }
}

// A new, empty folder in the system's temporary folder, named after prefix.
inline std::filesystem::path makeScratchDirectory(const std::string& prefix) {
  return makeScratchDirectoryIn(std::filesystem::temp_directory_path(), prefix);
}

// path as the UTF-8 the program's file functions take.
inline std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}
