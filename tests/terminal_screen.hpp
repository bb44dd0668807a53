#pragma once

#include <string>
#include <vector>

// What a terminal columns wide shows after text: its lines, the last one where the cursor
// stands. CR moves the cursor back to the start of the line, LF to the next line, and a
// character written in the last column moves it to the next line at once, as the Windows
// console does (a stricter terminal than those that wrap only at the next character).
inline std::vector<std::string> screenAfter(const std::string& text, size_t columns) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (const char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column == line.size())
        line += c;
      else
        line[column] = c;
      if (++column == columns) {
        lines.emplace_back();
        column = 0;
      }
    }
  }
  return lines;
}
