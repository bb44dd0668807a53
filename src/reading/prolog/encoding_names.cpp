/*
 * Sorts a declared encoding name into the classes checkEncoding tells apart, comparing "UTF-8" and
 * the wide names by their spelling and the rest by the folded key.
 */
#include "reading/prolog/encoding_names.hpp"

#include "text/ascii_case.hpp"

namespace tbx2glossary::detail {

// A key holds at most 17 characters and the longest one listed has 14, so a cut key matches none.
void addToKey(std::string& key, char c) {
  // Longer than any known name, a key stops growing.
  if (c != '-' && c != '_' && c != '.' && c != ':' && key.size() <= 16)
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

EncodingNamed encodingNamed(std::string_view name, std::string_view key) {
  // Must come first, since "UTF-8" also has the key "utf8", listed below as another name.
  if (equalsIgnoringCase(name, "UTF-8"))
    return EncodingNamed::Utf8;
  for (const std::string_view wide :
       {"UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE", "UTF-32LE", "UCS-2", "UCS-4",
        "ISO-10646-UCS-2", "ISO-10646-UCS-4", "UNICODE"})
    if (equalsIgnoringCase(name, wide))
      return EncodingNamed::Wide;
  for (const std::string_view utf8 :
       {"utf8", "csutf8", "unicode11utf8", "unicode20utf8", "xunicode20utf8"})
    if (key == utf8)
      return EncodingNamed::OtherUtf8;
  for (const std::string_view ascii :
       {"ascii", "usascii", "csascii", "isoir6", "ansix341968", "ansix341986", "iso646irv1991",
        "iso646us", "us", "ibm367", "cp367"})
    if (key == ascii)
      return EncodingNamed::Ascii;
  return EncodingNamed::Other;
}

} // namespace tbx2glossary::detail
