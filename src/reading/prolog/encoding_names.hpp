#pragma once

// The encoding names an XML declaration may give, as far as they matter to a reading of UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace tbx2glossary::detail {

// What a declared encoding name means once the file's bytes are read as they stand.
enum class EncodingNamed : unsigned char {
  Utf8,      // "UTF-8", in any letter case
  OtherUtf8, // another name of UTF-8 ("utf8", "csUTF8")
  Ascii,     // a name of US-ASCII, which UTF-8 contains
  Wide,      // UTF-16, UTF-32 or another of two or four bytes a character
  Other,     // any other encoding
};

// name with its letters made small and the punctuation encoding names vary in left out
// ("UTF_8", "utf8" and "UTF-8" all come to "utf8"), as far as it may still be a known name:
// c, the next character of a name, added to key.
void addToKey(std::string& key, char c);

// What name means; key is name folded by addToKey.
EncodingNamed encodingNamed(std::string_view name, std::string_view key);

} // namespace tbx2glossary::detail
