/*
 * Formats counts, sizes and progress figures as short texts. Counts of rows and warnings pass
 * through counted, which joins countInWords' grouped digits to a singular or plural noun. Sizes
 * step through decimal units and lose their decimal as the number grows.
 */
#include "words/numbers.hpp"

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace tbx2glossary {

namespace {

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  std::string words = countInWords(n);
  words += ' ';
  words += n == 1 ? one : many;
  return words;
}

constexpr double megabyte = 1e6;

} // namespace

std::string countInWords(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: in 41924 that is at i = 2. The test
    // on i keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string rowsInWords(std::uint64_t rows) { return counted(rows, "row", "rows"); }

std::string warningsInWords(std::uint64_t warnings) {
  return counted(warnings, "warning", "warnings");
}

std::string sizeInWords(std::uint64_t size) {
  if (size < 1000)
    return std::to_string(size) + " bytes";
  const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(size) / 1000;
  std::size_t unit = 0;
  // The limit is 999.5 because %.0f would round anything above it to 1000: 999,600 bytes become
  // "1.0 MB", not "1000 KB".
  for (; value >= 999.5 && unit + 1 < std::size(units); ++unit)
    value /= 1000;
  char text[32];
  // From 9.95 on, one decimal would print as "10.0", so 9,960 bytes give "10 KB".
  std::snprintf(text, sizeof text, value < 9.95 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

std::string progressInWords(std::uint64_t done, std::uint64_t size) {
  return sizeInWords(done) + " of " + sizeInWords(size);
}

std::string shareRead(std::uint64_t done, std::uint64_t total) {
  char text[16];
  // Padding to three digits keeps the width the same from 0% to 100%.
  std::snprintf(text, sizeof text, "%3u%%", static_cast<unsigned>(done * 100 / total));
  return text;
}

std::string sizeToRead(std::uint64_t total) {
  char text[48];
  std::snprintf(text, sizeof text, " of %.0f MB read", static_cast<double>(total) / megabyte);
  return text;
}

std::string readingSpeed(std::uint64_t done, double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, ", %.0f MB/s", static_cast<double>(done) / megabyte / seconds);
  return text;
}

} // namespace tbx2glossary
