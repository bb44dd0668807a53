#pragma once

// Numbers and sizes in words, written one way throughout: counts grouped by thousands with
// commas ("41,924"), sizes in decimal units ("2.3 GB").

#include <cstdint>
#include <string>

namespace tbx2glossary {

// n grouped by thousands: "7", "41,924", "1,000,000".
std::string countInWords(std::uint64_t n);

// "1 row", "41,924 rows".
std::string rowsInWords(std::uint64_t rows);

// "2 warnings", "1 warning".
std::string warningsInWords(std::uint64_t warnings);

// size as a person reads it: "850 bytes", "12 KB", "2.3 GB".
std::string sizeInWords(std::uint64_t size);

// How far the reading of a file of size bytes has come: "12 MB of 100 MB".
std::string progressInWords(std::uint64_t done, std::uint64_t size);

// The console's progress line, in parts that it shows as far as they fit: the share read
// (" 37%"), then the size (" of 120 MB read"), then the speed (", 45 MB/s").
std::string shareRead(std::uint64_t done, std::uint64_t total);
std::string sizeToRead(std::uint64_t total);
std::string readingSpeed(std::uint64_t done, double seconds);

} // namespace tbx2glossary
